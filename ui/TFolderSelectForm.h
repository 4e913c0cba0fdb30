#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
namespace Ui {
class TFolderSelectForm;
}

// A folder chooser: the mounted file systems in DriveComboBox1, the folders on the way to the
// current folder and its subfolders in DirectoryListBox1 (activate one to open it), the current
// folder shown in `folder`. Starts at the working directory; after mrOk the caller reads folder().
class TFolderSelectForm : public QDialog {
    Q_OBJECT

public:
    explicit TFolderSelectForm(QWidget* owner = nullptr);
    ~TFolderSelectForm() override;

    QLabel* folder() const;
    QComboBox* DriveComboBox1() const;
    QListWidget* DirectoryListBox1() const;
    // Opens a folder: the drive box follows it and the list shows its subfolders.
    void showFolder(const QString& path);

public slots:
    void saveActionExecute();
    void exitActionExecute();

private:
    void fillDrives();
    void DirectoryListBox1Activated(QListWidgetItem* item);

    std::unique_ptr<Ui::TFolderSelectForm> ui;
};
