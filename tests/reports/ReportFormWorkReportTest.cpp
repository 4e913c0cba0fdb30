#include "reports/TReportForm.h"

#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "platform/StringGrid.h"
#include "staff/TWorkReportForm.h"
#include "support/DatabaseWindowTest.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <gtest/gtest.h>

namespace {

using ReportFormWorkReport = DatabaseWindowTest;

TEST_F(ReportFormWorkReport, OpensTheWorkReportOnTheReportsRange)
{
    TReportForm form(nullptr);
    const QDateTime from(QDate(2026, 2, 3), QTime(8, 30));
    const QDateTime to(QDate(2026, 3, 4), QTime(21, 15, 59));
    child<QDateTimeEdit>(&form, "fromDate")->setDateTime(from);
    child<QDateTimeEdit>(&form, "toDate")->setDateTime(to);
    auto* button = child<QAbstractButton>(&form, "workReportButton");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "員工工作");
    auto opened = onNextModal<TWorkReportForm>([&](TWorkReportForm* work) {
        EXPECT_EQ(work->windowTitle(), "工作記錄表");
        EXPECT_EQ(work->fromDate()->dateTime(), from);
        EXPECT_EQ(work->toDate()->dateTime(), to);
        EXPECT_EQ(work->grid()->colCount(), 0) << "empty until a report button is pressed";
        work->closeButtonClick();
    });
    button->click();
    EXPECT_TRUE(opened->done);
}

} // namespace
