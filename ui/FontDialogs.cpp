#include "ui/FontDialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>

namespace {

FontDialogResponder& responder()
{
    static FontDialogResponder installed;
    return installed;
}

QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

std::optional<ChosenFont> runDialog(const ChosenFont& start, QWidget* owner)
{
    QFontDialog dialog(start.font, owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    ChosenFont chosen = start;
    if (start.colour) {
        auto* colourButton = new QPushButton(swatch(*start.colour), QStringLiteral("顏色..."), &dialog);
        colourButton->setObjectName(QStringLiteral("colourButton"));
        colourButton->setAutoDefault(false);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(colourButton, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
        QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&dialog, &chosen, colourButton] {
            const QColor picked = QColorDialog::getColor(*chosen.colour, &dialog);
            if (picked.isValid()) {
                chosen.colour = picked;
                colourButton->setIcon(swatch(picked));
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    chosen.font = dialog.selectedFont();
    return chosen;
}

} // namespace

std::optional<ChosenFont> askFont(const ChosenFont& start, QWidget* owner)
{
    return responder() ? responder()(start) : runDialog(start, owner);
}

void setFontDialogResponder(FontDialogResponder installed)
{
    responder() = std::move(installed);
}
