#include "reports/ReportDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace reportDialogs {

void info(QWidget* parent, const QString& text) { QMessageBox::information(parent, QStringLiteral("訊息"), text); }

void warning(QWidget* parent, const QString& text) { QMessageBox::warning(parent, QStringLiteral("警告"), text); }

bool confirm(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QStringLiteral("確認"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix)
{
    // The question about replacing a file is the caller's, with its own words.
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString openFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace reportDialogs
