#include "ui/TFolderSelectForm.h"

#include "controls/ModalResult.h"
#include "ui_TFolderSelectForm.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace {

const int pathRole = Qt::UserRole;

} // namespace

TFolderSelectForm::TFolderSelectForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TFolderSelectForm>())
{
    ui->setupUi(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->exitButton->setAction(ui->exitAction);
    connect(ui->saveAction, &QAction::triggered, this, &TFolderSelectForm::saveActionExecute);
    connect(ui->exitAction, &QAction::triggered, this, &TFolderSelectForm::exitActionExecute);
    connect(ui->DirectoryListBox1, &QListWidget::itemActivated, this,
        &TFolderSelectForm::DirectoryListBox1Activated);
    connect(ui->DriveComboBox1, &QComboBox::activated, this,
        [this](int index) { showFolder(ui->DriveComboBox1->itemData(index, pathRole).toString()); });
    fillDrives();
    showFolder(QDir::currentPath());
}

TFolderSelectForm::~TFolderSelectForm() = default;

QLabel* TFolderSelectForm::folder() const
{
    return ui->folder;
}
QComboBox* TFolderSelectForm::DriveComboBox1() const
{
    return ui->DriveComboBox1;
}
QListWidget* TFolderSelectForm::DirectoryListBox1() const
{
    return ui->DirectoryListBox1;
}

void TFolderSelectForm::fillDrives()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots.append(volume.rootPath());
    roots.sort();
    roots.removeDuplicates();
    for (const QString& root : roots)
        ui->DriveComboBox1->addItem(root, root);
}

void TFolderSelectForm::showFolder(const QString& path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    QString current = dir.absolutePath();

    // The drive is the mounted file system that holds the folder: the longest matching root.
    int drive = -1, longest = -1;
    for (int i = 0; i < ui->DriveComboBox1->count(); ++i) {
        QString root = ui->DriveComboBox1->itemData(i, pathRole).toString();
        bool holds = current == root
            || current.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (holds && root.size() > longest) {
            drive = i;
            longest = int(root.size());
        }
    }
    {
        QSignalBlocker blocker(ui->DriveComboBox1);
        ui->DriveComboBox1->setCurrentIndex(drive);
    }

    ui->DirectoryListBox1->clear();
    QStringList ancestors;
    for (QDir up(current);;) {
        ancestors.prepend(up.absolutePath());
        if (!up.cdUp())
            break;
    }
    int depth = 0;
    QListWidgetItem* currentItem = nullptr;
    for (const QString& ancestor : ancestors) {
        QString name = ancestor == QLatin1String("/") ? ancestor : QDir(ancestor).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, ui->DirectoryListBox1);
        item->setData(pathRole, ancestor);
        currentItem = item;
        ++depth;
    }
    for (const QString& sub :
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, ui->DirectoryListBox1);
        item->setData(pathRole, dir.absoluteFilePath(sub));
    }
    ui->DirectoryListBox1->setCurrentItem(currentItem);
    ui->folder->setText(current);
}

void TFolderSelectForm::DirectoryListBox1Activated(QListWidgetItem* item)
{
    showFolder(item->data(pathRole).toString());
}

void TFolderSelectForm::saveActionExecute()
{
    done(mrOk);
}
void TFolderSelectForm::exitActionExecute()
{
    done(mrCancel);
}
