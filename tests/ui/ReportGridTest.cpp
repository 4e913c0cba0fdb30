#include "ui/ReportGrid.h"

#include "platform/StringGrid.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "support/TempFolder.h"
#include "support/UiActions.h"
#include "support/WindowTest.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class ReportGridTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        grid.resize(600, 300);
        report.lastCol = 1;
    }

    void fillSample()
    {
        report.fill({ { "名稱", 120 }, { "編號", 100 }, { "金額", 100 } },
            { { "乙", "1", "30" }, { "甲", "1000", "5" }, { "丙", "22", "100.50" },
                { "", "總數:", "135.50" } });
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int row = 1; row < grid.rowCount(); ++row)
            texts.append(grid.cells(col, row));
        return texts;
    }

    // The first print job of the preview that `print` opens, as a PDF file.
    QString printed(const std::function<void()>& print)
    {
        const QString pdf = folder.file("report.pdf");
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
            form->setPrintOutputFile(pdf);
            form->printButtonClick();
            form->reject();
        });
        print();
        EXPECT_TRUE(preview->done);
        return pdf;
    }

    TempFolder folder;
    StringGrid grid;
    ReportGrid report { &grid };
};

// The left and right ends of the ink inside a rectangle of an image; (-1, -1) for none.
std::pair<int, int> inkSpan(const QImage& image, const QRect& area)
{
    int left = -1, right = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return { left, right };
}

TEST_F(ReportGridTest, TextColumnsDrawLeftNumberColumnsRightAndTheHeaderInTheFixedColour)
{
    auto* view = grid.findChild<QTableView*>();
    QHeaderView* header = view->horizontalHeader();
    ui::showWindow(&grid);
    report.fill({ { "名稱", 120 }, { "編號", 100 }, { "金額", 100 } }, {});
    const QImage empty = header->viewport()->grab().toImage();
    EXPECT_EQ(
        empty.pixelColor(header->sectionViewportPosition(2) + 3, 2), grid.palette().color(QPalette::Button))
        << "the header row without data rows";

    report.fill({ { "名稱", 120 }, { "編號", 100 }, { "金額", 100 } }, { { "1", "1", "1" } });
    const QImage cells = view->viewport()->grab().toImage();
    for (int col = 0; col < 3; ++col) {
        const QRect cell = view->visualRect(view->model()->index(0, col));
        const auto [left, right] = inkSpan(cells, cell.adjusted(1, 1, -1, -1));
        ASSERT_GE(left, 0) << col;
        if (col <= report.lastCol)
            EXPECT_LE(left - cell.left(), 4) << "column " << col << " is text";
        else
            EXPECT_LE(cell.right() - right, 4) << "column " << col << " is a number";
    }
    EXPECT_EQ(cells.pixelColor(view->visualRect(view->model()->index(0, 0)).center() + QPoint(20, 0)),
        grid.palette().color(QPalette::Base));
}

TEST_F(ReportGridTest, HeaderClicksSortAsTheReportAllows)
{
    struct Case {
        ReportGrid::Sorting sorting;
        QStringList ascending, descending;
    };
    const QList<Case> cases {
        { ReportGrid::Sorting::None, { "30", "5", "100.50", "135.50" }, { "30", "5", "100.50", "135.50" } },
        { ReportGrid::Sorting::AllRows, { "5", "30", "100.50", "135.50" },
            { "135.50", "100.50", "30", "5" } },
        { ReportGrid::Sorting::AllButLastRow, { "5", "30", "100.50", "135.50" },
            { "100.50", "30", "5", "135.50" } },
    };
    ui::showWindow(&grid);
    for (const Case& c : cases) {
        fillSample();
        report.sorting = c.sorting;
        ui::clickCell(grid, 2, 0);
        EXPECT_EQ(column(2), c.ascending) << int(c.sorting);
        ui::clickCell(grid, 2, 0);
        EXPECT_EQ(column(2), c.descending) << int(c.sorting);
    }
    report.sorting = ReportGrid::Sorting::AllRows;
    ui::clickCell(grid, 1, 0);
    EXPECT_EQ(column(1), (QStringList { "1", "1000", "22", "總數:" })) << "another column starts ascending";
}

TEST_F(ReportGridTest, PrintsTheHeadingAndAlignsColumnsByLastCol)
{
    fillSample();
    const QString pdf = printed([&] { report.print(nullptr, "公司", "收入報表", "日期由 甲 至 乙"); });
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* word : { "公司", "收入報表", "日期由", "名稱", "總數:", "135.50" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    const auto words = PdfText::words(pdf, 1);
    const PdfText::Word* one = PdfText::findWord(words, "1");
    const PdfText::Word* thousand = PdfText::findWord(words, "1000");
    const PdfText::Word* five = PdfText::findWord(words, "5");
    const PdfText::Word* amount = PdfText::findWord(words, "100.50");
    ASSERT_TRUE(one && thousand && five && amount);
    EXPECT_NEAR(one->xMin, thousand->xMin, 1) << "column 1 is text, left-aligned";
    EXPECT_NEAR(five->xMax, amount->xMax, 1) << "column 2 is a number, right-aligned";
    const PdfText::Word* heading = PdfText::findWord(words, "名稱");
    ASSERT_TRUE(heading);
    EXPECT_GT(heading->yMin, 140) << "the grid starts below the heading";
}

TEST_F(ReportGridTest, PrintsLandscapeAboveSevenHundredPixels)
{
    for (int last : { 300, 301 }) {
        report.fill({ { "甲", 400 }, { "乙", last } }, { { "a", "b" } });
        const QSizeF paper = PdfText::pageSizeMm(printed([&] { report.print(nullptr, "公司", "", ""); }));
        EXPECT_EQ(paper.width() > paper.height(), last == 301) << 400 + last;
    }
}

TEST_F(ReportGridTest, OwnHeadingPrintsOneLineAboveTheGrid)
{
    fillSample();
    const QString pdf
        = printed([&] { report.printWithOwnHeading(nullptr, "收款日帳 2017年12月", grid.font()); });
    const auto words = PdfText::words(pdf, 1);
    const PdfText::Word* heading = PdfText::findWord(words, "名稱");
    ASSERT_TRUE(heading);
    EXPECT_GT(heading->yMin, 85);
    EXPECT_LT(heading->yMin, 130) << "the grid starts at y 90";
    EXPECT_TRUE(PdfText::pageText(pdf, 1).contains("收款日帳"));
}

TEST_F(ReportGridTest, ExportWritesEveryColumnFromTheFirst)
{
    fillSample();
    const QString path = folder.file("report.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "4資料已成功輸出到" + path + ", 開啟嗎?");
        report.exportToSheet(nullptr);
    }
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("名稱"));
    EXPECT_EQ(sheet.getCellText(1, 2), QString("乙"));
    EXPECT_EQ(sheet.getCellText(2, 5), QString("總數:"));
}

} // namespace
