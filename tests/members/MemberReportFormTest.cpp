#include "members/TMemberReportForm.h"

#include "MemberTest.h"
#include "data/CompanyName.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace {

class MemberReport : public MemberTest {
protected:
    void TearDown() override
    {
        companyName.clear();
        MemberTest::TearDown();
    }

    // Three members listed out of number order, and one who is never listed.
    void addMembers()
    {
        chan = addMember({ .id = "B002/17",
            .english = "CHAN TAI MAN",
            .chinese = "陳大文",
            .homeTel = "21234567",
            .officeTel = "31234567",
            .mobile = "91234567" });
        lee = addMember({ .id = "A001/17", .english = "LEE SIU MING", .chinese = "李小明" });
        wong = addMember({ .id = "A010/17", .english = "WONG MEI", .chinese = "黃美" });
        other = addMember({ .id = "A005/17", .english = "HO KA YAN" });
    }

    static QStringList listedNumbers(const StringGrid& grid)
    {
        QStringList numbers;
        for (int row = 1; row < grid.rowCount(); ++row)
            numbers << grid.cells(1, row);
        return numbers;
    }

    dbReference<Member> chan, lee, wong, other;
};

TEST_F(MemberReport, ServiceReportListsEachMemberWithASaleUseOrPurchaseOfTheServiceOnceByNumber)
{
    addMembers();
    Service facial, massage;
    facial.id = "S01";
    const dbReference<Service> facialRef = insert(facial);
    const dbReference<Service> massageRef = insert(massage);
    Sale sale;
    sale.member = chan;
    sale.service = facialRef;
    insert(sale);
    PackageBuy buy;
    buy.member = chan;
    buy.service = facialRef;
    insert(buy);
    buy.member = wong;
    insert(buy);
    PackageUse use;
    use.member = lee;
    use.service = facialRef;
    insert(use);
    use.member = other;
    use.service = massageRef;
    insert(use);

    dbQuery serviceIs;
    serviceIs = "service=", facialRef;
    TMemberReportForm report(nullptr, "服務編號: 'S01' 會員報表.",
        TMemberReportForm::membersWith<Sale, PackageUse, PackageBuy>(serviceIs));
    EXPECT_EQ(report.windowTitle(), "服務編號: 'S01' 會員報表.");
    EXPECT_EQ(ui::gridRow(*report.grid, 0),
        (QStringList { "ID", "編號", "英文名稱", "中文名稱", "住宅電話", "公司電話", "手提電話" }));
    EXPECT_EQ(report.grid->columnWidths(), (QList<int> { 1, 70, 200, 130, 100, 100, 100 }));
    EXPECT_EQ(report.grid->rowHeight(), 21);
    EXPECT_EQ(listedNumbers(*report.grid), (QStringList { "A001/17", "A010/17", "B002/17" }));
    EXPECT_EQ(ui::gridRow(*report.grid, 3),
        (QStringList { QString::number(chan.getOid()), "B002/17", "CHAN TAI MAN", "陳大文", "21234567",
            "31234567", "91234567" }));
    EXPECT_TRUE(report.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(MemberReport, ProductReportListsTheBuyersOfTheProduct)
{
    addMembers();
    Product cream, soap;
    const dbReference<Product> creamRef = insert(cream);
    const dbReference<Product> soapRef = insert(soap);
    auto sell = [](dbReference<Member> member, std::initializer_list<dbReference<Product>> products) {
        ProductSale sale;
        sale.member = member;
        const dbReference<ProductSale> saleRef = insert(sale);
        for (dbReference<Product> product : products) {
            ProductSaleItem item;
            item.sale = saleRef;
            item.product = product;
            insert(item);
        }
    };
    sell(wong, { soapRef, creamRef });
    sell(lee, { soapRef });
    sell(other, { creamRef });

    dbQuery itemOf;
    itemOf = "product=", creamRef;
    dbQuery soldCream;
    soldCream.exists("ProductSale", "items", itemOf);
    TMemberReportForm report(
        nullptr, "貨品 'Cream' 會員報表.", TMemberReportForm::membersWith<ProductSale>(soldCream));
    EXPECT_EQ(listedNumbers(*report.grid), (QStringList { "A005/17", "A010/17" }));
}

TEST_F(MemberReport, ExportSpeaksEnglishAndWritesTheRowsWithoutTheIdentifier)
{
    addMembers();
    dbQuery none;
    none = "id=", "none";
    TMemberReportForm empty(nullptr, "Empty", none);
    dialogs.info("No record.");
    empty.exportAction->trigger();

    dbQuery numbered;
    numbered.startsWith("id", "A0");
    TMemberReportForm report(nullptr, "Report", numbered);
    const QString path = folder.file("members.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(true, "3 records have been exported to " + path + ", open it?");
        report.exportAction->trigger();
    }
    EXPECT_EQ(openedUrls, QList<QUrl> { QUrl::fromLocalFile(path) });
    {
        TKesExcel sheet(path);
        EXPECT_EQ(sheet.getCellText(1, 1), QString("編號"));
        EXPECT_EQ(sheet.getCellText(6, 1), QString("手提電話"));
        EXPECT_EQ(sheet.getCellText(1, 2), QString("A001/17"));
        EXPECT_EQ(sheet.getCellText(2, 4), QString("WONG MEI"));
        EXPECT_EQ(sheet.getCellText(1, 5), QString());
    }
    ScriptedFileDialogs files;
    files.pick(path);
    dialogs.confirm(false, "Filename exists, replace it?");
    report.exportAction->trigger();
}

TEST_F(MemberReport, PrintIsHeadedByTheShopAndTheTitleAndHelpDoesNothing)
{
    addMembers();
    companyName = "SHOPNAME";
    QDir(folder.path()).mkpath("help");
    for (const char* page : { "help/member.htm", "help/index.htm" }) {
        QFile file(folder.file(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TMemberReportForm report(nullptr, "REPORTTITLE", dbQuery());
    EXPECT_EQ(report.helpAction->text(), "Help F1");
    ui::showWindow(&report);
    ui::pressShortcut(&report, QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(openedUrls.isEmpty());

    const QString pdf = folder.file("report.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    ui::pressShortcut(&report, QKeySequence(Qt::Key_F11));
    ASSERT_TRUE(preview->done);
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_LT(paper.width(), paper.height()) << "portrait";
    const auto words = PdfText::words(pdf, 1);
    const PdfText::Word* shop = PdfText::findWord(words, "SHOPNAME");
    const PdfText::Word* title = PdfText::findWord(words, "REPORTTITLE");
    const PdfText::Word* first = PdfText::findWord(words, "A001/17");
    const PdfText::Word* last = PdfText::findWord(words, "B002/17");
    ASSERT_TRUE(shop && title && first && last);
    EXPECT_LT(shop->yMin, title->yMin) << "the shop's name is the title, the caption below it";
    EXPECT_LT(first->yMin, last->yMin) << "rows in member-number order";
}

} // namespace
