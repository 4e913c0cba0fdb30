/*
 * Checks what F2 or a double click on a member's row brings up in the main window: first a due
 * renewal, then birthday and remark messages, then the activity window. The fixture points the
 * shared database at a temporary folder, and start() stores one member and closes the database
 * before the window opens it. Handlers for modal windows are set before the key or click, which
 * returns once those windows have closed.
 */
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberActivityForm.h"
#include "members/TRenewForm.h"
#include "platform/StringGrid.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>

namespace {

// The main window started on a data folder with one member, the clock at 1 June 2024 noon.
class ActivityAction : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        now = makeDbDateTime(2024, 6, 1, 12);
        setCurrentTimeForTesting(now.stamp);
        mainDatabase.close();
        mainDatabase.rootPath = folder.str();
    }
    void TearDown() override
    {
        // The window goes before the database it works on is closed.
        form.reset();
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        setCurrentTimeForTesting(-1);
        WindowTest::TearDown();
    }
    void start(Member stored)
    {
        ASSERT_TRUE(mainDatabase.open(programDatabaseName));
        AboutConfig about;
        // Version 35 needs no upgrade steps, so start-up leaves the stored member as it is.
        about.version = 35;
        insert(about);
        member = insert(stored);
        mainDatabase.commit();
        mainDatabase.close();
        form = std::make_unique<TMainForm>();
        form->show();
        // The window opens the database some time after show(), so the events must run until it
        // has.
        ASSERT_TRUE(QTest::qWaitFor([] { return mainDatabase.isOpen(); }));
        ui::showWindow(form.get());
        ASSERT_EQ(form->grid()->rowCount(), 2);
    }

    dbDateTime now;
    TempFolder folder;
    std::unique_ptr<TMainForm> form;
    dbReference<Member> member;
};

TEST_F(ActivityAction, DueRenewalComesFirstThenTheNotesAndTheActivityWindow)
{
    Member stored;
    stored.id = "A001";
    stored.birthMonth = 6;
    stored.remark = "對花粉敏感";
    // A year on is 15:00 today, three hours after the noon clock, yet the renewal is due: the day
    // counts, not the hour.
    stored.renewDate = makeDbDateTime(2023, 6, 1, 15);
    start(stored);

    dialogs.info("這個月生日.");
    dialogs.info("對花粉敏感");
    std::shared_ptr<ModalHandle> activity;
    auto renewal = onNextModal<TRenewForm>([&](TRenewForm* dialog) {
        EXPECT_FALSE(form->isVisible());
        // Set inside the renewal's handler, because the activity window follows once the renewal
        // is saved.
        activity = onNextModal<TMemberActivityForm>([this](TMemberActivityForm* window) {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(window->findChild<TALEdit*>("id")->text(), "A001");
            window->reject();
        });
        dialog->vip()->setChecked(true);
        dialog->saveActionExecute();
    });
    form->grid()->selectRow(1);
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F2));
    ASSERT_TRUE(renewal->done);
    ASSERT_TRUE(activity && activity->done);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction());

    const Member renewed = storedRecord(member);
    EXPECT_TRUE(renewed.vip);
    EXPECT_EQ(renewed.upgradeDate, now);
    EXPECT_EQ(renewed.renewDate, makeDbDateTime(2024, 7, 1));
}

TEST_F(ActivityAction, DoubleClickOnAMemberOpensTheActivityWithoutARenewalNotYetDue)
{
    Member stored;
    stored.id = "A002";
    stored.birthMonth = 5;
    stored.renewDate = makeDbDateTime(2023, 6, 2);
    start(stored);

    {
        // Column 1, row 0 is the header, which must open nothing; the wait leaves time for a late
        // window.
        NoOtherModal none;
        ui::doubleClickCell(*form->grid(), 1, 0);
        QTest::qWait(50);
    }
    auto activity = onNextModal<TMemberActivityForm>([](TMemberActivityForm* window) { window->reject(); });
    ui::doubleClickCell(*form->grid(), 1, 1);
    EXPECT_TRUE(activity->done) << "no renewal before 2 June, no birthday, no remark";
    EXPECT_EQ(storedRecord(member).renewDate, makeDbDateTime(2023, 6, 2));
}

} // namespace
