#include "sales/TPrintSettingForm.h"

#include "ui_TPrintSettingForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/SingleRow.h"
#include "platform/Printers.h"
#include "sales/ReceiptLayout.h"
#include "ui/ActionGuard.h"
#include "ui/FileDialogs.h"
#include "ui/FontDialogs.h"

#include <QFileInfo>
#include <QPixmap>

namespace {

// The picture of a file whose name ends in ".bmp" or ".jpg" (any case), read as that format; no
// picture for any other name or a missing file.
QPixmap pictureOf(const QString& path)
{
    const QString ending = path.right(4).toUpper();
    const char* format = ending == QLatin1String(".BMP") ? "BMP"
        : ending == QLatin1String(".JPG")                ? "JPG"
                                                         : nullptr;
    QPixmap picture;
    if (format && QFileInfo(path).isFile())
        picture.load(path, format);
    return picture;
}

void showPicture(QLabel* box, const QString& path)
{
    box->setPixmap(pictureOf(path));
}

} // namespace

TPrintSettingForm::TPrintSettingForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPrintSettingForm>())
{
    ui->setupUi(this);
    connect(ui->nameFont, &QAbstractButton::clicked, this, &TPrintSettingForm::nameFontClick);
    connect(ui->imageButton, &QAbstractButton::clicked, this, &TPrintSettingForm::imageButtonClick);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TPrintSettingForm::BitBtn1Click);
    connect(ui->saveButton, &QAbstractButton::clicked, this, guarded(this, [this] { saveButtonClick(); }));
    connect(ui->uCancel, &QAbstractButton::clicked, this, &TPrintSettingForm::uCancelClick);

    ui->printer->addItems(printerNames());
    ui->printer->setCurrentIndex(ui->printer->findText(currentPrinterName()));
    QFont designed = ui->font->font();
    designed.setPixelSize(11);
    designed.setBold(true);

    PrintSetup defaults;
    defaults.printer = texts.add(ui->printer->currentText().toUtf8().constData());
    defaults.font = layoutFontBytes(designed);
    dbCursor<PrintSetup> setup;
    const PrintSetup* row = selectSingleRow(setup, defaults);
    ui->printer->setCurrentIndex(ui->printer->findText(QString::fromUtf8(row->printer)));
    ui->font->setFont(layoutFont(row->font));
    ui->header->setText(QString::fromUtf8(row->header));
    ui->footer->setText(QString::fromUtf8(row->footer));
    showPicture(ui->headerImage, ui->header->text());
    showPicture(ui->footerImage, ui->footer->text());
}

TPrintSettingForm::~TPrintSettingForm() = default;

void TPrintSettingForm::nameFontClick()
{
    if (const std::optional<ChosenFont> chosen = askFont({ ui->font->font(), std::nullopt }, this))
        ui->font->setFont(chosen->font);
}

void TPrintSettingForm::choosePicture(QLineEdit* path, QLabel* picture)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Bitmap (*.bmp);;JPeg Image (*.jpg)");
    request.folder = QString::fromStdString(mainDatabase.rootPath);
    const std::optional<QString> chosen = askFileName(request, this);
    if (!chosen)
        return;
    path->setText(*chosen);
    showPicture(picture, *chosen);
}

void TPrintSettingForm::imageButtonClick()
{
    choosePicture(ui->header, ui->headerImage);
}

void TPrintSettingForm::BitBtn1Click()
{
    choosePicture(ui->footer, ui->footerImage);
}

void TPrintSettingForm::saveButtonClick()
{
    dbCursor<PrintSetup> setup(dbCursorForUpdate);
    PrintSetup* row = selectSingleRow(setup);
    row->printer
        = texts.add(ui->printer->currentIndex() >= 0 ? ui->printer->currentText().toUtf8().constData() : "");
    row->font = layoutFontBytes(ui->font->font());
    row->header = texts.add(ui->header->text().toUtf8().constData());
    row->footer = texts.add(ui->footer->text().toUtf8().constData());
    setup.update();
    mainDatabase.commit();
    accept();
}

void TPrintSettingForm::uCancelClick()
{
    reject();
}

void TPrintSettingForm::done(int result)
{
    runAction(this, [] { mainDatabase.rollback(); });
    QDialog::done(result);
}
