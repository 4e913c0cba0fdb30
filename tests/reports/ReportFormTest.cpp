#include "reports/TReportForm.h"

#include "data/CompanyName.h"
#include "data/Dates.h"
#include "platform/StringGrid.h"
#include "support/DatabaseWindowTest.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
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

TEST_F(ReportForm, OpensOnTodayWithTheOtherWindowsButtonsDisabled)
{
    const auto* from = child<QDateTimeEdit>(form.get(), "fromDate");
    const auto* to = child<QDateTimeEdit>(form.get(), "toDate");
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2017, 3, 10), QTime(0, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2017, 3, 10), QTime(23, 59, 59)));
    EXPECT_EQ(form->windowTitle(), "報表");
    EXPECT_EQ(form->kind, 0);
    EXPECT_EQ(form->lastCol(), 0);
    for (const char* name :
        { "timeButton", "dateBookButton", "XiButton1", "poDetailButton", "po_no_inButton" })
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_EQ(button("timeButton")->text(), "使用時間 F7");
    EXPECT_EQ(button("dateBookButton")->text(), "收款日帳");
    for (const char* name : { "printButton", "exportButton", "incomeButton", "noComeButton" })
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

} // namespace
