#include "BookReportTest.h"
#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "platform/StringGrid.h"
#include "reports/TDateBookForm.h"
#include "support/PdfText.h"
#include "ui/TPrintPreviewForm.h"

#include <QTableView>

namespace {

class DateBookForm : public BookReportTest {
protected:
    static void query(TDateBookForm& form)
    {
        form.fromDate()->setDateTime(toDateTime(at(1, 0, 0)));
        form.toDate()->setDateTime(toDateTime(makeDbDateTime(2025, 3, 31, 23, 59, 59)));
        form.queryButton()->click();
    }

    // Whether the first two pixel columns of data cell (col, row) are black and the third not.
    static bool ruledOnTheLeft(TDateBookForm& form, int col, int row)
    {
        auto* view = form.grid()->findChild<QTableView*>();
        const QRect cell = view->visualRect(view->model()->index(row - 1, col));
        const QImage image = view->viewport()->grab().toImage();
        const int y = cell.center().y();
        return image.pixelColor(cell.left(), y) == Qt::black
            && image.pixelColor(cell.left() + 1, y) == Qt::black
            && image.pixelColor(cell.left() + 3, y) != Qt::black;
    }
};

TEST_F(DateBookForm, TheBookShowsEachMethodsTakingsAndTheTotalWithEmptyZeroCells)
{
    const dbReference<Payment> cash = records::payment("現金");
    const dbReference<Payment> visa = records::payment("VISA");
    records::payment("八達通");
    records::payment("支票");
    const dbReference<PackageBuy> buy
        = records::packageBuy({ .transDate = at(3, 10), .price = 1000, .payment = cash });
    records::sale({ .transDate = at(3, 15), .price = 200, .payment = visa });
    records::productSale({ .transDate = at(3, 16), .price = 300, .packageBuy = buy, .payment = cash });
    records::sale({ .transDate = at(5, 15), .price = 50 });

    TDateBookForm form;
    query(form);
    const StringGrid& grid = *form.grid();
    EXPECT_EQ(form.windowTitle(), "收款日帳簿");
    EXPECT_EQ(ui::gridRow(grid, 0), QStringList({ "Date", "現金", "VISA", "八達通", "支票", "Total" }));
    ASSERT_EQ(grid.rowCount(), 32);
    EXPECT_EQ(ui::gridRow(grid, 3), QStringList({ "3", "1000.00", "200.00", "", "", "1200.00" }));
    EXPECT_EQ(ui::gridRow(grid, 4), QStringList({ "4", "", "", "", "", "" }));
    EXPECT_EQ(ui::gridRow(grid, 5), QStringList({ "5", "", "", "", "", "50.00" }))
        << "no method: the total alone";
    EXPECT_EQ(grid.colWidth(0), 40);
    EXPECT_EQ(grid.colWidth(5), 100);

    ui::showWindow(&form);
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(ruledOnTheLeft(form, col, 3), col == 1 || col == 5) << "column " << col;
}

TEST_F(DateBookForm, ThreeMethodsHaveOneRuleAndNoMethodLeavesDateAndTotal)
{
    TDateBookForm form;
    query(form);
    EXPECT_EQ(ui::gridRow(*form.grid(), 0), QStringList({ "Date", "Total" }));

    for (const char* method : { "現金", "VISA", "八達通" })
        records::payment(method);
    form.queryButton()->click();
    ASSERT_EQ(form.grid()->colCount(), 5);
    ui::showWindow(&form);
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(ruledOnTheLeft(form, col, 1), col == 1) << "column " << col;
}

TEST_F(DateBookForm, PrintHeadsTheBookWithItsRangeAndTurnsLandscapeAboveSevenHundredPixels)
{
    for (const char* method : { "現金", "VISA", "八達通", "支票", "銀聯", "禮券" })
        records::payment(method);
    records::sale({ .transDate = at(9), .price = 88 });
    TDateBookForm form;
    query(form);

    auto printed = [&](const QString& pdf) {
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* p) {
            p->setPrintOutputFile(pdf);
            p->printButtonClick();
            p->reject();
        });
        form.printButton()->click();
        EXPECT_TRUE(preview->done);
        return PdfText::pageSizeMm(pdf);
    };
    const QString wide = folder.file("wide.pdf");
    const QSizeF landscape = printed(wide);
    EXPECT_GT(landscape.width(), landscape.height()) << "40 + 7 x 100 pixels";
    const QString text = PdfText::pageText(wide, 1);
    const QString range = QString("日期由 ") + toDateText(at(1)) + " 至 ";
    for (const QString& word :
        { QString("收款日帳簿"), range, QString(toDateText(at(31))), QString("禮券"), QString("88.00") })
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();

    form.grid()->setColWidth(6, 60);
    form.grid()->setColWidth(7, 0); // 40 + 5 x 100 + 60 + 0 + 100
    const QSizeF portrait = printed(folder.file("narrow.pdf"));
    EXPECT_LT(portrait.width(), portrait.height());
}

} // namespace
