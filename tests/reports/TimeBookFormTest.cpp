/*
 * Drives the time usage form as a user would: build the report, change the category, print and
 * export. The fixture stores one use and one sale on 2 March 2025, plus a use in April that lies
 * outside the range, and the cases look for their hours in the grid, the printed PDF and the
 * exported sheet. The form has to be built with a range first, because a change of category fills
 * the grid again for that same range.
 */
#include "BookReportTest.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "platform/StringGrid.h"
#include "reports/TTimeBookForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/ReportGrid.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QComboBox>
#include <QLabel>

namespace {

class TimeBookForm : public BookReportTest {
protected:
    void SetUp() override
    {
        BookReportTest::SetUp();
        // "B" is stored before "A", so the list can show its order by name: all, A, B. Index 2
        // therefore means this category in the cases below.
        face = records::category("B");
        records::category("A");
        records::packageUse(
            { .service = records::service(face, {}, ""), .transDate = at(2, 10), .minute = 60 });
        // Has no service and so no category: its 0.50 shows under all categories and goes once one
        // is chosen.
        records::sale({ .transDate = at(2, 11), .minute = 30 });
        records::packageUse({ .service = records::service(face, {}, ""),
            .transDate = at(1, 11, 0, 4),
            .minute = 60 }); // after the range
    }

    static QDateTime march1() { return toDateTime(at(1, 0, 0)); }
    static QDateTime march31() { return toDateTime(makeDbDateTime(2025, 3, 31, 23, 59, 59)); }
    static QString dateText(dbDateTime date) { return toDateText(date); }

    dbReference<ServiceCategory> face;
};

TEST_F(TimeBookForm, TheBuildFillsEveryDayAndHourAndACategoryChangeKeepsTheRange)
{
    TTimeBookForm form;
    EXPECT_EQ(form.windowTitle(), "使用時間報表");
    ASSERT_EQ(form.category()->count(), 3);
    EXPECT_EQ(form.category()->itemText(0), "所有");
    EXPECT_EQ(form.category()->itemText(1), "A") << "categories by name";

    form.buildReport(march1(), march31());
    const StringGrid& grid = *form.grid();
    const QString title = "日期由 " + dateText(at(1)) + " 至 " + dateText(at(31));
    EXPECT_EQ(form.title()->text(), title);
    EXPECT_EQ(form.report->lastCol, 0);
    // One column for the day and twelve for the hours from 10 to 22; the rows are the heading and
    // 31 days, so row n holds day n.
    ASSERT_EQ(grid.colCount(), 13);
    ASSERT_EQ(grid.rowCount(), 32);
    EXPECT_EQ(ui::gridRow(grid, 0),
        QStringList({ "Date", "10-11", "11-12", "12-13", "13-14", "14-15", "15-16", "16-17", "17-18", "18-19",
            "19-20", "20-21", "21-22" }));
    EXPECT_EQ(ui::gridRow(grid, 2).mid(0, 4), QStringList({ "2", "1.00", "0.50", "0" }));
    EXPECT_EQ(ui::gridRow(grid, 31),
        QStringList({ "31", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0" }));
    EXPECT_EQ(grid.colWidth(0), 40);
    EXPECT_EQ(grid.colWidth(12), 80);

    form.category()->setCurrentIndex(2); // "B"
    EXPECT_EQ(ui::gridRow(grid, 2).mid(0, 3), QStringList({ "2", "1.00", "0" })) << "the sale has no service";
    EXPECT_EQ(form.title()->text(), title);
    // "A" has no services at all, so the day stays in the grid with zeros.
    form.category()->setCurrentIndex(1);
    EXPECT_EQ(ui::gridRow(grid, 2).mid(0, 3), QStringList({ "2", "0", "0" }));
}

TEST_F(TimeBookForm, PrintIsLandscapeUnderItsOwnHeadingAndExportWritesAllThirtyOneDays)
{
    companyName = "美麗坊";
    TTimeBookForm form;
    form.buildReport(march1(), march31());
    form.category()->setCurrentIndex(2);
    for (int col = 1; col <= 12; ++col)
        form.grid()->setColWidth(col, 40); // 520 pixels in all

    const QString pdf = folder.file("time.pdf");
    // Has to be set up before the click, which opens the preview as a modal window and does not
    // return until it closes; reject() closes it once the PDF is written.
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* p) {
        p->setPrintOutputFile(pdf);
        p->printButtonClick();
        p->reject();
    });
    form.printButton()->click();
    ASSERT_TRUE(preview->done);
    companyName.clear();
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_GT(paper.width(), paper.height()) << "landscape however narrow";
    const QString text = PdfText::pageText(pdf, 1);
    for (const QString& word : { QString("美麗坊"), QString("使用時間報表"), dateText(at(31)),
             QString("服務:"), QString("21-22"), QString("1.00") })
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();

    const QString path = folder.file("time.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        // The count in the message is of day rows, without the heading. The answer false declines
        // to open the file.
        dialogs.confirm(false, "31資料已成功輸出到" + path + ", 開啟嗎?");
        form.exportButton()->click();
    }
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("Date"));
    EXPECT_EQ(sheet.getCellText(13, 1), QString("21-22"));
    // Cells are addressed by column, then row, both from 1. Row 1 is the heading, so day 2 is in
    // row 3 and day 31 in row 32.
    EXPECT_EQ(sheet.getCellText(1, 3), QString("2"));
    EXPECT_EQ(sheet.getCellText(2, 3).value_or("").toDouble(), 1.0);
    EXPECT_EQ(sheet.getCellText(1, 32), QString("31"));
}

} // namespace
