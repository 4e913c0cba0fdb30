#pragma once

#include "backup/Backup.h"
#include "backup/BackupArchive.h"
#include "data/KesraBuffer.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
namespace Ui {
class TBackupForm;
}

// The backup window: a backup of the database to a chosen file (continued on further volumes when
// the disk fills), a restore that replaces the database and ends the program, the settings of the
// automatic backups, and the automatic backups themselves (daily, and on every exit), each
// rotating over numbered copies in up to two folders or else the data folder.
//
// Creating the window reads the BackupRecord row (made when there is none) and commits. Closing it
// checks the settings and stores them; a window destroyed without closing stores nothing.
class TBackupForm : public QDialog {
    Q_OBJECT

public:
    explicit TBackupForm(QWidget* owner = nullptr);
    ~TBackupForm() override;

    // The daily backup when it is due; ends with a commit either way.
    void runDailyBackup();
    // The on-exit backup when it is enabled; ends with a commit either way.
    void runExitBackup();
    // Archives the database into one file at `path`, which takes the place of a file of that name
    // once complete; "備份失敗." when that fails, and the damaged-database message when the
    // database is damaged, unless its damage was told already.
    BackupOutcome backupDatabaseTo(const QString& path);

    TBackupFile BackupFile1;

public slots:
    void backupClick();
    void restoreClick();
    void helpActionExecute();
    void NoActionExecute();
    void pathButtonClick();
    void path2ButtonClick();

public:
    void BackupFile1NeedDisk(TBackupFile& sender, uint16_t DiskID, bool& Continue);
    void BackupFile1Progress(TBackupFile& sender, const std::string& Filename, int Percent, bool& Continue);
    // The closing checks, then the settings are stored and committed. False, with the first
    // failing check shown, when the window must stay open.
    bool FormClose();

protected:
    void done(int result) override;

private:
    void showSettings(const BackupRecord& row);
    // The settings as the window shows them; its texts live in `texts`.
    BackupRecord shownSettings();
    // The first location when it is ticked, else the second, as the file dialogs' starting folder.
    QString startingFolder() const;
    using TakeBackup = std::optional<std::string> (*)(BackupRecord&, const std::string&);
    // Writes the copy that `take` names when one is due, then stores the settings it advanced:
    // unless the database is damaged, and with countOnlyWhenWritten only when every copy was
    // written.
    void runAutomaticBackup(TakeBackup take, bool countOnlyWhenWritten);
    void showAutoBackup();
    // Writes the copy into every usable location: Written when all were, DatabaseDamaged (and
    // nothing written) when the database is damaged, else Failed.
    BackupOutcome writeCopies(const std::string& fileName);
    void chooseFolder(QLineEdit* pathEdit);
    // The message for the outcome of a backup: its cause, and the component's error below it.
    QString outcomeMessage(BackupOutcome outcome, const ArchiveFailure& why) const;

    std::unique_ptr<Ui::TBackupForm> ui;
    KesraBuffer texts;
    // The archive being written, whose name the next volume's name is formed from; empty otherwise.
    std::string writingArchive;
    // The text of the archive component's last error.
    QString componentError;
    // The damage of the database was told already: an automatic backup that finds it says no more.
    bool damageTold = false;
};
