#include "backup/TBackupForm.h"

#include "backup/Backup.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "platform/WaitCursor.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/HelpPages.h"
#include "ui/ProgramEnd.h"
#include "ui/TFolderSelectForm.h"
#include "ui/TYesNoForm.h"
#include "ui_TBackupForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace {

const char* const backupFileFilter = "備份檔案|*.ovb";
const char* const backupFileSuffix = "ovb";

QString rootFolder()
{
    return QString::fromStdString(mainDatabase.rootPath);
}

BackupRecord* selectBackupRecord(KesraCursor<BackupRecord>& cursor)
{
    return selectSingleRow(cursor, newBackupSettings(mainDatabase.rootPath));
}

// Swallows the user's input to every window that is open when it begins, for as long as it lives.
// An archive lets the application process its events after every block; a click or key let
// through could start an action that writes to the database while its file is being read.
// Windows opened meanwhile (the disk prompt, an error box) take input as usual.
class UserInputBlock : public QObject {
public:
    UserInputBlock()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            blocked.insert(window);
        qApp->installEventFilter(this);
    }
    ~UserInputBlock() override { qApp->removeEventFilter(this); }
    UserInputBlock(const UserInputBlock&) = delete;
    UserInputBlock& operator=(const UserInputBlock&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const bool input
            = event->isInputEvent() || event->type() == QEvent::Shortcut || event->type() == QEvent::Close;
        if (!input)
            return false;
        // A shortcut goes to its action or shortcut object, which belongs to a widget.
        QObject* owner = receiver;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (!owner || !blocked.contains(static_cast<QWidget*>(owner)->window()))
            return false;
        if (event->type() == QEvent::Close)
            event->ignore(); // the window stays open
        return true;
    }

private:
    QSet<QWidget*> blocked;
};

} // namespace

TBackupForm::TBackupForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TBackupForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // The up-down's number field: stepped by its arrows, never typed into.
    auto* remainEdit = ui->totalBackup->findChild<QLineEdit*>();
    remainEdit->setObjectName(QStringLiteral("remainEdit"));
    remainEdit->setReadOnly(true);
    for (int index : { TXiButton::ColorText, TXiButton::OverColorText, TXiButton::DownColorText })
        ui->restore->SetColors(index, Qt::red);
    QFont large = ui->autoBackupPanel->font();
    large.setPixelSize(20);
    ui->autoBackupPanel->setFont(large);
    ui->helpButton->setAction(ui->helpAction);
    ui->NoButton->setAction(ui->NoAction);

    connect(ui->backup, &QAbstractButton::clicked, this, guarded(this, [this] { backupClick(); }));
    connect(ui->restore, &QAbstractButton::clicked, this, guarded(this, [this] { restoreClick(); }));
    connect(ui->pathButton, &QAbstractButton::clicked, this, &TBackupForm::pathButtonClick);
    connect(ui->path2Button, &QAbstractButton::clicked, this, &TBackupForm::path2ButtonClick);
    connect(ui->helpAction, &QAction::triggered, this, &TBackupForm::helpActionExecute);
    connect(ui->NoAction, &QAction::triggered, this, &TBackupForm::NoActionExecute);

    BackupFile1.BackupTitle = "Backup Kesra";
    BackupFile1.setBackupMode(bmAll);
    BackupFile1.CompressionLevel = clFastest;
    BackupFile1.RestoreMode = rmAll;
    BackupFile1.MaxSize = 0;
    BackupFile1.SetArchiveFlag = true;
    BackupFile1.RestoreFullPath = false;
    BackupFile1.SaveFileID = false;
    BackupFile1.OnProgress = [this](TBackupFile& sender, const std::string& name, int percent, bool& go) {
        BackupFile1Progress(sender, name, percent, go);
    };
    BackupFile1.OnNeedDisk
        = [this](TBackupFile& sender, uint16_t disk, bool& go) { BackupFile1NeedDisk(sender, disk, go); };
    // The component's errors go below the window's own message, not into a box of their own.
    BackupFile1.OnError = [this](TBackupFile&, int, const std::string& text) {
        componentError = QString::fromStdString(text);
    };

    {
        KesraCursor<BackupRecord> cursor;
        if (cursor.select() > 0) {
            showSettings(*cursor.get());
        } else {
            BackupRecord row = newBackupSettings(mainDatabase.rootPath);
            insert(row);
        }
    }
    mainDatabase.commit();
}

TBackupForm::~TBackupForm() = default;

void TBackupForm::showSettings(const BackupRecord& row)
{
    ui->everytime->setChecked(row.everytime);
    ui->everyday->setChecked(row.everyday);
    ui->everyhour->setChecked(row.everyhour);
    ui->hour->setText(QString::number(row.hour));
    ui->totalBackup->setValue(row.totalBackup);
    ui->path->setText(QString::fromUtf8(row.path));
    ui->path2->setText(QString::fromUtf8(row.path2));
    ui->backupTime->setText(timeOfDayText(row.lastBackupDate));
    ui->backupPath->setChecked(row.backupPath);
    ui->backupPath2->setChecked(row.backupPath2);
}

QString TBackupForm::startingFolder() const
{
    return trimText(ui->backupPath->isChecked() ? ui->path->text() : ui->path2->text());
}

BackupRecord TBackupForm::shownSettings()
{
    BackupRecord shown;
    shown.backupPath = ui->backupPath->isChecked();
    shown.path = texts.add(ui->path->text().toUtf8().constData());
    shown.backupPath2 = ui->backupPath2->isChecked();
    shown.path2 = texts.add(ui->path2->text().toUtf8().constData());
    return shown;
}

void TBackupForm::backupClick()
{
    std::optional<QString> chosen
        = askFileName({ FileDialogKind::Save, QStringLiteral("請輸入備份檔案"), backupFileFilter,
                          backupFileSuffix, startingFolder(), QString::fromStdString(mainDatabase.dbName) },
            this);
    if (!chosen)
        return;
    if (isDatabaseFile(mainDatabase, chosen->toStdString())) {
        infoBox(backupOverDatabaseMessage, this);
        return;
    }
    // The file is replaced only once the new archive is complete.
    if (QFileInfo::exists(*chosen) && !confirmBox(*chosen + "已存在, 取代它嗎?", this))
        return;
    BackupOutcome outcome = BackupOutcome::Failed;
    ArchiveFailure why;
    {
        WaitCursor wait;
        UserInputBlock block;
        writingArchive = chosen->toStdString();
        BackupFile1.MaxSize = volumeLimit(writingArchive);
        ui->ProgressBar1->show();
        componentError.clear();
        outcome = archiveDatabase(mainDatabase, BackupFile1, writingArchive, &why);
        writingArchive.clear();
        mainDatabase.commit();
        ui->ProgressBar1->hide();
    }
    infoBox(outcomeMessage(outcome, why), this);
}

QString TBackupForm::outcomeMessage(BackupOutcome outcome, const ArchiveFailure& why) const
{
    switch (outcome) {
    case BackupOutcome::Written:
        return backupDoneMessage;
    case BackupOutcome::DatabaseDamaged:
        return databaseDamagedMessage();
    case BackupOutcome::Failed:
        break;
    }
    return backupFailureText(why, componentError);
}

void TBackupForm::BackupFile1NeedDisk(TBackupFile&, uint16_t DiskID, bool& Continue)
{
    TYesNoForm ask(this);
    ask.msg()->setText("請輸入磁碟片#" + QString::number(DiskID));
    ask.NoAction()->setText(QStringLiteral("取消"));
    ask.YesAction()->setText(QStringLiteral("確定"));
    Continue = ask.exec() == mrOk;
    // A backup measures the new disk; a restore reads the volume it asks for.
    if (Continue && !writingArchive.empty())
        BackupFile1.MaxSize = volumeLimit(writingArchive);
}

void TBackupForm::BackupFile1Progress(TBackupFile&, const std::string&, int Percent, bool&)
{
    ui->ProgressBar1->setValue(Percent);
}

BackupOutcome TBackupForm::backupDatabaseTo(const QString& path)
{
    writingArchive = path.toStdString();
    ui->ProgressBar1->show();
    BackupOutcome outcome = BackupOutcome::Failed;
    ArchiveFailure why;
    {
        UserInputBlock block;
        componentError.clear();
        outcome = ::backupDatabaseTo(mainDatabase, BackupFile1, writingArchive, &why);
    }
    writingArchive.clear();
    if (outcome != BackupOutcome::Written && !(outcome == BackupOutcome::DatabaseDamaged && damageTold))
        infoBox(outcomeMessage(outcome, why), this);
    damageTold = damageTold || outcome == BackupOutcome::DatabaseDamaged;
    ui->ProgressBar1->hide();
    mainDatabase.commit();
    return outcome;
}

void TBackupForm::showAutoBackup()
{
    ui->autoBackupPanel->show();
    ui->autoBackupPanel->raise();
    // Shown without a loop of its own; while the archive lets events through, the other windows
    // take no input.
    setWindowModality(Qt::ApplicationModal);
    show();
}

BackupOutcome TBackupForm::writeCopies(const std::string& fileName)
{
    BackupRecord shown = shownSettings();
    BackupOutcome outcome = BackupOutcome::Written;
    for (const std::string& folder : backupFolders(shown, mainDatabase.rootPath)) {
        const BackupOutcome copy = backupDatabaseTo(QString::fromStdString(folder + "/" + fileName));
        if (copy != BackupOutcome::Written)
            outcome = copy;
        if (copy == BackupOutcome::DatabaseDamaged)
            break;
    }
    texts.reset();
    return outcome;
}

void TBackupForm::runAutomaticBackup(TakeBackup take, bool countOnlyWhenWritten)
{
    KesraCursor<BackupRecord> cursor(dbCursorForUpdate);
    BackupRecord* row = selectBackupRecord(cursor);
    BackupRecord taken = *row;
    // A database found damaged was told so once. The copy checks it again all the same: a check
    // that found damage must never keep a sound database from its copies.
    damageTold = mainDatabase.foundDamaged();
    const std::optional<std::string> fileName = take(taken, mainDatabase.dbName);
    if (fileName) {
        showAutoBackup();
        // The settings move on only once the copies are on disk, so that after a crash meanwhile
        // the next start makes the copy; a damaged database moves nothing on.
        const BackupOutcome outcome = writeCopies(*fileName);
        if (outcome == BackupOutcome::Written
            || (outcome == BackupOutcome::Failed && !countOnlyWhenWritten)) {
            *row = taken;
            cursor.update();
        }
    }
    mainDatabase.commit();
}

void TBackupForm::runDailyBackup()
{
    runAutomaticBackup(takeDailyBackup, true);
}

void TBackupForm::runExitBackup()
{
    runAutomaticBackup(takeExitBackup, false);
}

void TBackupForm::restoreClick()
{
    QString folder = startingFolder();
    if (folder.isEmpty())
        folder = rootFolder();
    std::optional<QString> chosen
        = askFileName({ FileDialogKind::Open, QString(), backupFileFilter, backupFileSuffix, folder,
                          QString::fromStdString(mainDatabase.dbName) },
            this);
    if (!chosen)
        return;
    if (!QFileInfo::exists(*chosen)) {
        infoBox(QStringLiteral("檔案不存在."), this);
        return;
    }
    if (!warningBox(QStringLiteral("修復會取代現有的資料庫, 確定嗎?"), this, true))
        return;
    bool restored = false;
    ArchiveFailure why;
    {
        WaitCursor wait;
        UserInputBlock block;
        BackupFile1.MaxSize = 0;
        ui->ProgressBar1->show();
        componentError.clear();
        // The live database is replaced only by a checked copy; on failure it stays as it was.
        restored = restoreDatabaseFrom(mainDatabase, BackupFile1, chosen->toStdString(), &why);
    }
    infoBox(restored ? QString(restoreDoneMessage) : restoreFailureText(why, componentError), this);
    endProgram(0);
}

bool TBackupForm::FormClose()
{
    BackupSettingsInput input;
    input.everytime = ui->everytime->isChecked();
    input.backupPath = ui->backupPath->isChecked();
    input.path = ui->path->text();
    input.backupPath2 = ui->backupPath2->isChecked();
    input.path2 = ui->path2->text();
    input.totalBackup = ui->totalBackup->value();
    input.everyhour = ui->everyhour->isChecked();
    input.hour = ui->hour->text();
    if (std::optional<BackupSettingsProblem> problem = checkBackupSettings(input)) {
        infoBox(problem->message, this);
        if (problem->focus == BackupSettingsProblem::Path)
            ui->path->setFocus();
        else if (problem->focus == BackupSettingsProblem::Path2)
            ui->path2->setFocus();
        return false;
    }

    KesraCursor<BackupRecord> cursor(dbCursorForUpdate);
    BackupRecord* row = selectBackupRecord(cursor);
    row->everytime = input.everytime;
    row->everyday = ui->everyday->isChecked();
    row->everyhour = input.everyhour;
    row->totalBackup = int1(input.totalBackup);
    row->hour = int1(*typedHour(input.hour));
    row->path = texts.add(trimText(input.path).toUtf8().constData());
    row->path2 = texts.add(trimText(input.path2).toUtf8().constData());
    row->backupPath = input.backupPath;
    row->backupPath2 = input.backupPath2;
    setTimeOfDay(row->lastBackupDate, ui->backupTime->text());
    cursor.update();
    mainDatabase.commit();
    texts.reset();
    return true;
}

void TBackupForm::done(int result)
{
    bool mayClose = false;
    runAction(this, [this, &mayClose] { mayClose = FormClose(); });
    if (mayClose)
        QDialog::done(result);
}

void TBackupForm::helpActionExecute()
{
    for (const QString& page : { HelpPage::backupForm, HelpPage::install, HelpPage::serverBackup })
        openHelpPage(page);
}

void TBackupForm::NoActionExecute()
{
    close();
}

void TBackupForm::chooseFolder(QLineEdit* pathEdit)
{
    TFolderSelectForm chooser(this);
    if (chooser.exec() == mrOk)
        pathEdit->setText(chooser.folder()->text());
}

void TBackupForm::pathButtonClick()
{
    chooseFolder(ui->path);
}

void TBackupForm::path2ButtonClick()
{
    chooseFolder(ui->path2);
}
