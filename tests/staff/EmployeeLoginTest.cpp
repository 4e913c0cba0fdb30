/*
 * Checks how the rights of the current user are found. While no employee has a password,
 * currentPermissions grants everything without asking; otherwise it opens the login dialog and
 * returns the rights of the employee whose number and password both match, or 0. The dialog is
 * also tested by itself, as is the number pad that can fill its two boxes. Since
 * currentPermissions returns only after the dialog has closed, the callback that fills the dialog
 * is registered before the call.
 */
#include "StaffDatabase.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "staff/TEmployeeLoginForm.h"
#include "ui/TNumPadForm.h"

#include <QLineEdit>
#include <QTest>
#include <set>

namespace {

using EmployeeLogin = StaffDatabase;

// The one employee has no rights at all, yet everything is granted, because without a password
// nobody could log in. The last check ties the mask to the number of rights: one bit for each,
// from bit 0 upwards without gaps.
TEST_F(EmployeeLogin, WithoutAnyPasswordEveryRightAndNoDialog)
{
    addEmployee({ .id = "1", .permission = 0 });
    NoOtherModal noLogin;
    EXPECT_EQ(currentPermissions(nullptr), allPermissions);
    EXPECT_EQ(allPermissions, (1 << permissionCount) - 1);
}

// Each case logs in through a dialog of its own. A result of 0 always comes with the refusal
// message here, whether the login failed or the employee simply has no rights.
TEST_F(EmployeeLogin, TheLoginDecidesOnceAnEmployeeHasAPassword)
{
    addEmployee({ .id = "1", .password = "1234", .permission = 0x155 });
    addEmployee({ .id = "2", .password = "abc", .permission = 0 });
    addEmployee({ .id = "3", .password = "9", .permission = 0xFFFF });
    // With 19 rights the mask is 0x7FFFF, and 0xFFF80000 has only bits 19 to 31 set. The two share
    // no bit, so the result is 0 and the login is refused although number and password are right.
    addEmployee({ .id = "4", .password = "8", .permission = int4(0xFFF80000) }); // no right of the 19
    // Two employees share number 5. Checking the password of the first one found would refuse
    // "second", so number and password have to be matched together.
    addEmployee({ .id = "5", .password = "first" });
    addEmployee({ .id = "5", .password = "second", .permission = 0x2 });
    addEmployee({ .id = "6", .permission = 0x7 }); // no password: never logs in

    const QString refused = "沒有使用這功能的權限.";
    struct Case {
        const char* what;
        QString id;
        QString password;
        int4 rights;
    };
    const Case cases[] = {
        { "number and password", "1", "1234", 0x155 },
        { "wrong password", "1", "12345", 0 },
        { "unknown number", "7", "1234", 0 },
        { "employee without rights", "2", "abc", 0 },
        { "number with blanks", " 1 ", "1234", 0 },
        { "password with blanks", "1", "1234 ", 0 },
        { "permission of the upgrade", "3", "9", 0xFFFF },
        { "only bits above the rights", "4", "8", 0 },
        { "the second of two employees with one number", "5", "second", 0x2 },
        { "employee without a password", "6", "", 0 },
    };
    for (const Case& c : cases) {
        auto login = onNextModal<TEmployeeLoginForm>([&c](TEmployeeLoginForm* form) {
            ui::typeText(form->id(), c.id);
            ui::pressKey(form->id(), Qt::Key_Return);
            // A blank password would keep the dialog open and the call would not return, so the
            // employee without a password is tried with "x".
            ui::typeText(form->password(), c.password.isEmpty() ? "x" : c.password);
            ui::pressKey(form->password(), Qt::Key_Return);
        });
        // Announced before the call, because the message appears while currentPermissions is still
        // running.
        if (c.rights == 0)
            dialogs.info(refused);
        EXPECT_EQ(currentPermissions(nullptr), c.rights) << c.what;
        EXPECT_TRUE(login->done) << c.what;
    }

    auto cancelled = onNextModal<TEmployeeLoginForm>([](TEmployeeLoginForm* form) {
        ui::typeText(form->id(), "1");
        QTest::mouseClick(form->cancel(), Qt::LeftButton);
    });
    EXPECT_EQ(currentPermissions(nullptr), 0);
    EXPECT_TRUE(cancelled->done);
    // Seven of the ten cases end with 0 rights and one message each. The cancelled login also
    // gives 0 but must leave the count at seven.
    EXPECT_EQ(dialogs.said().count(refused), 7) << "a cancelled login says nothing";
}

// Shows the dialog without exec(), so that focus and result can be checked between the steps. The
// result stays 0 as long as the dialog is open.
TEST_F(EmployeeLogin, BlankNumberOrPasswordKeepsTheDialogOpen)
{
    TEmployeeLoginForm form;
    ui::showWindow(&form);
    ui::typeText(form.id(), "  ");
    ui::pressKey(form.id(), Qt::Key_Return);
    EXPECT_TRUE(form.id()->hasFocus()) << "Enter moves on only from a number";
    // The blanks stay in the box as typed and are not trimmed away. They only fail to count as a
    // number.
    EXPECT_EQ(form.id()->text(), "  ");
    QTest::mouseClick(form.login(), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());

    form.id()->setText("1");
    ui::pressKey(form.id(), Qt::Key_Return);
    EXPECT_TRUE(form.password()->hasFocus());
    ui::typeText(form.password(), " ");
    ui::pressKey(form.password(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);

    // No employee exists in this test, yet the dialog closes with mrOk. It only insists that both
    // boxes are filled; whether they match an employee is decided by its caller.
    ui::typeText(form.password(), "7");
    QTest::mouseClick(form.login(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
}

// Label15 opens the pad for the number and Label13 opens it for the password. Each pad opens on
// top of the login dialog, so its callback is registered inside the login's callback, just before
// the click. The pad shows a number in clear but masks a password, as the box behind it does.
TEST_F(EmployeeLogin, TheNumberPadFillsTheNumberAndTheMaskedPassword)
{
    addEmployee({ .id = "12", .password = "345", .permission = 0x10 });
    auto login = onNextModal<TEmployeeLoginForm>([](TEmployeeLoginForm* form) {
        EXPECT_EQ(form->password()->echoMode(), QLineEdit::Password);
        auto number = onNextModal<TNumPadForm>([](TNumPadForm* pad) {
            EXPECT_EQ(pad->num()->echoMode(), QLineEdit::Normal);
            pad->Button1Click("1");
            pad->Button1Click("2");
            pad->saveActionExecute();
        });
        QTest::mouseClick(form->Label15(), Qt::LeftButton);
        EXPECT_TRUE(number->done);
        EXPECT_EQ(form->id()->text(), "12");

        auto secret = onNextModal<TNumPadForm>([](TNumPadForm* pad) {
            for (const char* key : { "3", "4", "5" })
                pad->Button1Click(key);
            EXPECT_EQ(pad->num()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(pad->num()->displayText(), "***");
            pad->saveActionExecute();
        });
        QTest::mouseClick(form->Label13(), Qt::LeftButton);
        EXPECT_TRUE(secret->done);
        EXPECT_EQ(form->password()->text(), "345");
        EXPECT_EQ(form->password()->displayText(), "***");

        // The box already holds 345, so a 9 taken over from the cancelled pad would show, and the
        // login below would fail as well.
        auto dismissed = onNextModal<TNumPadForm>([](TNumPadForm* pad) {
            pad->Button1Click("9");
            pad->cancelActionExecute();
        });
        QTest::mouseClick(form->Label13(), Qt::LeftButton);
        EXPECT_EQ(form->password()->text(), "345") << "a cancelled pad changes nothing";
        QTest::mouseClick(form->login(), Qt::LeftButton);
    });
    EXPECT_EQ(currentPermissions(nullptr), 0x10);
    EXPECT_TRUE(login->done);
}

TEST_F(EmployeeLogin, EachRightEnablesItsHubControl)
{
    // The upgraded employees' 0xFFFF holds every right but the last three.
    std::set<std::string> withheld;
    // permissionBits and permissionRights are read with the same index, so their entries have to
    // stay in the same order. Collecting the names in a set makes the comparison independent of
    // where the three withheld rights stand in the table.
    for (int i = 0; i < permissionCount; ++i)
        if ((0xFFFF & permissionBits[i]) == 0)
            withheld.insert(permissionRights[i].hubControl);
    EXPECT_EQ(withheld, (std::set<std::string> { "poButton", "printBackButton", "systemButton" }));
    EXPECT_STREQ(permissionRights[0].hubControl, "memberAction");
    EXPECT_STREQ(permissionRights[17].caption, "列印設定");
}

} // namespace
