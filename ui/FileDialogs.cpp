#include "ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialogResponder& responder()
{
    static FileDialogResponder installed;
    return installed;
}

// "備份檔案|*.ovb" as the dialog writes a filter: "備份檔案 (*.ovb)".
QString nameFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return filter;
    return parts[0] + " (" + QString(parts[1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + ")";
}

QString withDefaultSuffix(const QString& path, const QString& suffix)
{
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + "." + suffix;
}

std::optional<QString> runDialog(const FileDialogRequest& request, QWidget* owner)
{
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setAcceptMode(
        request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The callers ask about replacing and missing files themselves.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilter(request.filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> askFileName(const FileDialogRequest& request, QWidget* owner)
{
    std::optional<QString> chosen = responder() ? responder()(request) : runDialog(request, owner);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return withDefaultSuffix(*chosen, request.defaultSuffix);
}

void setFileDialogResponder(FileDialogResponder installed)
{
    responder() = std::move(installed);
}
