#include "reports/TReportForm.h"

#include "controls/ALEdit.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "reports/TMemberSearchForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "support/UiActions.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class ReportForm : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        now = makeDbDateTime(2017, 3, 10, 15, 20, 5);
        setCurrentTimeForTesting(now.stamp);
        companyName = "美麗坊";
        form = std::make_unique<TReportForm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        companyName.clear();
        setCurrentTimeForTesting(-1);
        DatabaseWindowTest::TearDown();
    }

    StringGrid* grid() const { return child<StringGrid>(form.get(), "grid"); }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(form.get(), name); }

    // The text of the preview's print job for what the window shows.
    QString printedText()
    {
        const QString pdf = folder.file("report.pdf");
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* p) {
            p->setPrintOutputFile(pdf);
            p->printButtonClick();
            p->reject();
        });
        button("printButton")->click();
        EXPECT_TRUE(preview->done);
        return PdfText::pageText(pdf, 1);
    }

    dbDateTime now;
    std::unique_ptr<TReportForm> form;
};

TEST_F(ReportForm, OpensOnTodayWithEveryReportButtonEnabled)
{
    const auto* from = child<QDateTimeEdit>(form.get(), "fromDate");
    const auto* to = child<QDateTimeEdit>(form.get(), "toDate");
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2017, 3, 10), QTime(0, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2017, 3, 10), QTime(23, 59, 59)));
    EXPECT_EQ(form->windowTitle(), "報表");
    EXPECT_EQ(form->kind, 0);
    EXPECT_EQ(form->lastCol(), 0);
    EXPECT_EQ(button("timeButton")->text(), "使用時間 F7");
    EXPECT_EQ(button("dateBookButton")->text(), "收款日帳");
    for (const char* name : { "printButton", "exportButton", "incomeButton", "noComeButton", "timeButton",
             "dateBookButton", "XiButton1", "poDetailButton", "po_no_inButton", "workReportButton" })
        EXPECT_TRUE(button(name)->isEnabled()) << name;
}

TEST_F(ReportForm, PrintsAndExportsTheEmptyGridBeforeAnyReport)
{
    const QString text = printedText();
    for (const char* word : { "美麗坊", "報表", "請更改查詢日期範圍，然後按報表鈕制." })
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();

    const QString path = folder.file("empty.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "0資料已成功輸出到" + path + ", 開啟嗎?");
        button("exportButton")->click();
    }
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString());
}

// Reports driven through the window: what each sets, how the header clicks sort, and a report
// that fails leaves nothing to print.
TEST_F(ReportForm, ReportsSetKindLastColumnAndSortingAndAFailedOneLeavesTheHeaderOnly)
{
    for (const char* id : { "B2", "A1", "C3" }) {
        Member member;
        member.id = id;
        member.birthMonth = 5;
        member.applyDate = makeDbDateTime(2010, 1, 2);
        insert(member);
    }
    for (const auto& [id, left] : { std::pair { "P1", 30.0 }, { "P2", 10.0 }, { "P3", 20.0 } }) {
        PackageBuy buy;
        buy.member = dbReference<Member>(1);
        buy.id = id;
        buy.transDate = makeDbDateTime(2017, 3, 1);
        buy.priceLeft = left;
        insert(buy);
    }
    mainDatabase.commit();
    ui::showWindow(form.get());
    auto column = [this](int col) {
        QStringList texts;
        for (int row = 1; row < grid()->rowCount(); ++row)
            texts.append(grid()->cells(col, row));
        return texts;
    };

    auto filter = onNextModal<TMemberSearchForm>([](TMemberSearchForm* search) {
        child<TALEdit>(search, "month")->setText("5");
        child<QAction>(search, "saveAction")->trigger();
    });
    child<QAction>(form.get(), "memberAction")->trigger();
    EXPECT_TRUE(filter->done);
    EXPECT_EQ(form->windowTitle(), "會員報表");
    EXPECT_EQ(std::make_pair(form->kind, form->lastCol()), std::make_pair(10, 5));
    EXPECT_EQ(child<QLabel>(form.get(), "title")->text(), "出生月份 5   總數: 3");
    EXPECT_EQ(column(0), (QStringList { "B2", "A1", "C3" }));
    ui::clickCell(*grid(), 0, 0);
    EXPECT_EQ(column(0), (QStringList { "A1", "B2", "C3" })) << "kind 10 sorts every row";

    child<QAction>(form.get(), "pbLeftAction")->trigger();
    EXPECT_EQ(std::make_pair(form->kind, form->lastCol()), std::make_pair(11, 4));
    EXPECT_EQ(child<QLabel>(form.get(), "title")->text(), QString("直至日期: ") + toDateText(now));
    ui::clickCell(*grid(), 9, 0);
    EXPECT_EQ(column(9), (QStringList { "10.00", "20.00", "30.00", "60" })) << "kind 11 keeps the total last";
    EXPECT_TRUE(button("printButton")->isEnabled());

    child<QAction>(form.get(), "incomeAction")->trigger();
    EXPECT_EQ(std::make_pair(form->kind, form->lastCol()), std::make_pair(2, 0));
    const QStringList before = column(0);
    ui::clickCell(*grid(), 0, 0);
    EXPECT_EQ(column(0), before) << "kind 2 does not sort";

    mainDatabase.execute("DROP TABLE Payment");
    mainDatabase.commit();
    dialogs.warning(false);
    child<QAction>(form.get(), "incomeAction")->trigger();
    EXPECT_EQ(grid()->rowCount(), 1) << "the header row only";
    EXPECT_EQ(grid()->cells(0, 0), "收入種類");
    EXPECT_FALSE(button("printButton")->isEnabled());
    EXPECT_FALSE(button("exportButton")->isEnabled());
}

} // namespace
