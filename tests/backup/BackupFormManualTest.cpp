#include "ArchiveTestSupport.h"
#include "BackupFormTest.h"
#include "ui/FileDialogs.h"
#include "ui/TYesNoForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

namespace {

// Answers the next modal disk prompt of the backup window with Yes (F4) or No (Esc).
std::shared_ptr<ModalHandle> answerDiskPrompt(bool yes, QString* shown)
{
    return onNextModal<TYesNoForm>([yes, shown](TYesNoForm* ask) {
        *shown = ask->msg()->text() + "|" + ask->YesAction()->text() + "|" + ask->NoAction()->text();
        ui::pressShortcut(ask, QKeySequence(yes ? Qt::Key_F4 : Qt::Key_Escape));
    });
}

} // namespace

TEST_F(BackupFormTest, ManualBackupAndRestoreOfTheDatabase)
{
    addMembers(3);
    openForm();
    tick("backupPath", true);
    typeInto("path", archives.path());

    files.cancel();
    click("backup"); // cancelled: nothing happens
    files.pick(archives.file("shop"));
    dialogs.info("備份完成.");
    click("backup");
    ASSERT_EQ(files.requests().size(), 2);
    const FileDialogRequest& save = files.requests()[1];
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_EQ(save.title, "請輸入備份檔案");
    EXPECT_EQ(save.filter, "備份檔案|*.ovb");
    EXPECT_EQ(save.folder, archives.path());
    EXPECT_EQ(save.fileName, "Orvalis");
    const QString archive = archives.file("shop.ovb");
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the default extension is added";
    EXPECT_FALSE(child("ProgressBar1")->isVisible());
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->value(), 100);
    EXPECT_FALSE(mainDatabase.inTransaction());

    // An existing file is replaced only when the user agrees.
    const QByteArray first = readFileBytes(archive);
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    files.pick(archive);
    dialogs.confirm(false, archive + "已存在, 取代它嗎?");
    click("backup");
    EXPECT_EQ(readFileBytes(archive), first);

    // Restore: cancelled, a missing file, the warning declined, then done.
    tick("backupPath", false);
    files.cancel().pick(archives.file("missing.ovb")).pick(archive).pick(archive);
    click("restore");
    EXPECT_EQ(files.requests().last().kind, FileDialogKind::Open);
    EXPECT_EQ(files.requests().last().folder, data.path()) << "no location ticked: the data folder";
    dialogs.info("檔案不存在.");
    click("restore");
    dialogs.warning(false, "修復會取代現有的資料庫, 確定嗎?");
    click("restore");
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(mainDatabase.isOpen());
    dialogs.warning(true);
    dialogs.info("修復完成. 請重新執行程式.");
    click("restore");
    EXPECT_EQ(exitCodes, QList<int> { 0 });
    EXPECT_FALSE(mainDatabase.isOpen());

    form.reset();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    EXPECT_EQ(memberIds(), (QStringList { "A0001", "A0002", "A0003" }));
}

TEST_F(BackupFormTest, ManualBackupAsksForTheNextDiskWhenTheDiskFills)
{
    addMembers(600, 200);
    // The chosen disk holds 40000 bytes; the "new disk" put in after the prompt has room.
    int measured = 0;
    setFreeSpaceProbeForTesting(
        [&](const std::string&) { return ++measured == 1 ? int64_t(40000) : int64_t(1) << 40; });
    openForm();
    const QString archive = archives.file("big.ovb");
    writeFileBytes(archives.file("big.002"), "a volume of an older backup");
    files.pick(archive);
    QString prompt;
    auto asked = answerDiskPrompt(true, &prompt);
    dialogs.info("備份完成.");
    click("backup");
    EXPECT_TRUE(asked->done);
    EXPECT_EQ(prompt, "請輸入磁碟片#2|確定|取消");
    EXPECT_EQ(measured, 2) << "the new disk is measured";
    EXPECT_LE(QFileInfo(archive).size(), 40000 - 1024);
    EXPECT_GT(QFileInfo(archives.file("big.002")).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(archives.file("big.003")));

    // Declining the next disk fails the backup.
    setFreeSpaceProbeForTesting([](const std::string&) { return int64_t(40000); });
    files.pick(archives.file("declined.ovb"));
    auto declined = answerDiskPrompt(false, &prompt);
    dialogs.info("備份失敗.");
    click("backup");
    EXPECT_TRUE(declined->done);

    // The restore asks for the second volume too, and reads it rather than removing it.
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    files.pick(archive);
    dialogs.warning(true);
    auto restoreAsked = answerDiskPrompt(true, &prompt);
    dialogs.info("修復完成. 請重新執行程式.");
    click("restore");
    EXPECT_TRUE(restoreAsked->done);
    EXPECT_TRUE(QFileInfo::exists(archives.file("big.002")));
    form.reset();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    EXPECT_EQ(memberIds().size(), 600);
    EXPECT_FALSE(memberIds().contains("B001"));
}

TEST_F(BackupFormTest, RestoreOfADamagedArchiveLeavesTheLiveDatabase)
{
    addMembers(300, 40);
    openForm();
    const QString good = archives.file("good.ovb");
    ASSERT_EQ(form->backupDatabaseTo(good), BackupOutcome::Written);
    const QByteArray bytes = readFileBytes(good);
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    form.reset();
    mainDatabase.close();
    const QByteArray liveBefore = readFileBytes(data.file("Orvalis.kes"));
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    const QStringList filesBefore = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);

    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    // The cause, and the archive component's error (when it reported one) on the line below.
    const QString damaged = "修復失敗. 備份檔案已損壞, 或不是本程式的備份. 請重新執行程式.";
    struct Case {
        const char* what;
        QByteArray archive;
        QString message;
    } cases[] = {
        { "bit flipped", flipped, damaged + "\nCompression error" },
        { "cut in the header", bytes.left(10), damaged + "\nCannot read archive" },
        { "cut in the database", bytes.left(bytes.size() / 3), damaged + "\nCannot read file" },
        { "not a database",
            ArchiveBytes()
                .header()
                .storedEntry(QByteArray::fromStdString(mainDatabase.databaseFile()), QByteArray(3000, 'x'))
                .end()
                .bytes,
            damaged },
    };
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(archives.file("damaged.ovb"), c.archive);
        files.pick(archives.file("damaged.ovb"));
        dialogs.warning(true);
        dialogs.info(c.message);
        exitCodes.clear();
        click("restore");
        EXPECT_EQ(exitCodes, QList<int> { 0 }) << "the program ends";
        EXPECT_TRUE(mainDatabase.isOpen());
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
    form.reset();
    EXPECT_EQ(memberIds().size(), 301);
    mainDatabase.close();
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), liveBefore);
}

TEST_F(BackupFormTest, ManualBackupRefusesTheDatabaseFiles)
{
    addMembers(2);
    openForm();
    QDir(data.path()).mkdir("sub");
    const QByteArray live = readFileBytes(data.file("Orvalis.kes"));
    for (const QString& target : { data.file("Orvalis.kes"), data.path() + "/sub/../Orvalis.lock" }) {
        files.pick(target);
        dialogs.info("備份檔案不能取代資料庫檔案.");
        click("backup");
        EXPECT_EQ(dialogs.said().last(), "備份檔案不能取代資料庫檔案.") << "asked nothing more";
    }
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), live);
    EXPECT_TRUE(QFileInfo::exists(data.file("Orvalis.lock")));
    EXPECT_EQ(memberIds(), (QStringList { "A0001", "A0002" }));
}

// The archive lets events through while it writes: a click or key of the user's meanwhile must not
// start another action, which could write to the database while its file is read.
TEST_F(BackupFormTest, InputDuringABackupIsHeldBack)
{
    addMembers(400, 200);
    openForm();
    bool posted = false;
    TBackupFile::TProgressEvent showProgress = form->BackupFile1.OnProgress;
    form->BackupFile1.OnProgress = [&](TBackupFile& sender, const std::string& name, int percent, bool& go) {
        if (!posted && !name.empty()) {
            posted = true;
            for (const char* button : { "backup", "restore" }) {
                QWidget* target = child<QWidget>(button);
                const QPointF centre = QRectF(target->rect()).center();
                for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
                    QCoreApplication::postEvent(target,
                        new QMouseEvent(type, centre, target->mapToGlobal(centre), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
            }
            QCoreApplication::postEvent(
                form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(form.get(), new QCloseEvent);
        }
        showProgress(sender, name, percent, go);
    };
    files.pick(archives.file("shop.ovb"));
    dialogs.info("備份完成.");
    click("backup");
    EXPECT_TRUE(posted);
    EXPECT_EQ(files.requests().size(), 1) << "no second backup or restore was started";
    EXPECT_TRUE(form->isVisible()) << "the window was not closed meanwhile";

    // Afterwards the window takes input again.
    files.cancel();
    click("backup");
    EXPECT_EQ(files.requests().size(), 2);
}
