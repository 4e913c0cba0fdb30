#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The save and open file dialogs. Each is modal, owned by `owner`, and gives the chosen path, or
// nothing when the user cancels. A name typed without an extension gets the default one.
enum class FileDialogKind { Save, Open };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString filter; // "備份檔案|*.ovb", or Qt's form "Excel File (*.xls);;HTML (*.htm)"
    QString defaultSuffix; // without the dot
    QString folder; // the starting folder; empty for the working directory
    QString fileName; // the starting file name
};

std::optional<QString> askFileName(const FileDialogRequest& request, QWidget* owner = nullptr);

// A seam for tests: while a responder is installed no dialog is shown and the responder gives the
// chosen path (nothing to cancel).
using FileDialogResponder = std::function<std::optional<QString>(const FileDialogRequest&)>;
void setFileDialogResponder(FileDialogResponder responder);
