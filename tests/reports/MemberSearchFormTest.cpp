#include "reports/TMemberSearchForm.h"

#include "ReportsTest.h"
#include "controls/ALEdit.h"
#include "support/BackOfficeNumberBoxes.h"
#include "support/UiActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <gtest/gtest.h>

namespace {

using MemberSearchForm = ReportsTest;

TEST_F(MemberSearchForm, ChecksTheTypedMonthAndYear)
{
    struct Case {
        QString month, year, message; // empty message: accepted
    };
    const Case cases[] = {
        { "0", "", "" },
        { " 12 ", "2200", "" },
        { "13", "", "月份錯誤." },
        { "abc", "", "月份錯誤." },
        { "", "2201", "年份錯誤." },
        { "", "abc", "年份錯誤." },
        { "13", "abc", "月份錯誤." },
    };
    for (const Case& c : cases) {
        TMemberSearchForm form(nullptr);
        child<TALEdit>(&form, "month")->setText(c.month);
        child<TALEdit>(&form, "year")->setText(c.year);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        child<QAction>(&form, "saveAction")->trigger();
        EXPECT_EQ(form.result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected)
            << c.month.toStdString() << "/" << c.year.toStdString();
        EXPECT_EQ(child<TALEdit>(&form, "month")->text(), c.month) << "the typed text stays";
    }
}

TEST_F(MemberSearchForm, AFilterNumberThatIsNoPlainWholeNumberIsRefusedAndSelected)
{
    std::unique_ptr<TMemberSearchForm> form;
    for (const auto& [box, message] :
        { std::pair { "month", "月份錯誤." }, std::pair { "year", "年份錯誤." } }) {
        SCOPED_TRACE(box);
        // A blank box filters nothing.
        expectNumbersRefused(dialogs, hostileNumberTextsBut({ "", " " }),
            { .message = message,
                .freshBox =
                    [&form, box] {
                        form = std::make_unique<TMemberSearchForm>(nullptr);
                        return child<TALEdit>(form.get(), box);
                    },
                .save = [&form] { child<QAction>(form.get(), "saveAction")->trigger(); },
                .nothingStored = [&form] { EXPECT_NE(form->result(), QDialog::Accepted) << "no report"; } });
    }
}

TEST_F(MemberSearchForm, OpensOnTheYearToTodayAndHandsOverTheChoices)
{
    TMemberSearchForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "會員選擇報表");
    EXPECT_EQ(
        child<QDateTimeEdit>(&form, "toDate")->dateTime(), QDateTime(QDate(2017, 3, 10), QTime(23, 59, 59)));
    EXPECT_EQ(
        child<QDateTimeEdit>(&form, "fromDate")->dateTime(), QDateTime(QDate(2016, 3, 10), QTime(0, 0)));

    ui::showWindow(&form);
    auto* month = child<TALEdit>(&form, "month");
    month->setFocus();
    ui::typeText(month, "5");
    ui::pressKey(month, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), child<TALEdit>(&form, "year"))
        << "Enter moves on, not to " << QApplication::focusWidget()->objectName().toStdString();
    child<QComboBox>(&form, "sex")->setCurrentIndex(2);
    child<QCheckBox>(&form, "vipMember")->setChecked(true);
    const MemberFilter filter = form.filter();
    EXPECT_EQ(filter.month, "5");
    EXPECT_EQ(filter.sex, 1);
    EXPECT_EQ(filter.sexText, "女");
    EXPECT_TRUE(filter.vipOnly);
    EXPECT_FALSE(filter.validOnly);

    ui::pressShortcut(&form, QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
