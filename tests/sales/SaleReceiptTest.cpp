#include "SaleTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/SettingRecords.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
#include "sales/SaleReceipt.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"

#include <QFile>

namespace {

class SaleReceipts : public SaleTest {
protected:
    static SaleReceipt sample()
    {
        return { .transDate = QDateTime(QDate(2024, 5, 15), QTime(10, 30)),
            .invoiceNo = "42",
            .member = "A001",
            .memberName = "陳大文",
            .description = "面部 日間",
            .minute = "45",
            .price = "450.00",
            .totalAmount = "450.00",
            .payment = "現金",
            .receive = "500.00",
            .employee = "陳美",
            .change = "50.00" };
    }
    // The receipt's lines as pdftotext reads them, blank lines left out.
    QStringList printedLines(const SaleReceipt& sale)
    {
        ReceiptBuilder receipt(loadReceiptLayout());
        drawSaleReceipt(receipt, sale);
        const QString pdf = folder.file("receipt.pdf");
        EXPECT_TRUE(receipt.writePdf(pdf));
        QStringList lines;
        for (const QString& line : PdfText::pageText(pdf, 1).split('\n'))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        return lines;
    }
};

TEST_F(SaleReceipts, TheReceiptShowsTheSaleAsTyped)
{
    const QStringList lines = printedLines(sample());
    const QStringList expected = { "日期: " + dateTimeText(sample().transDate), "單次消費編號: 42",
        "會員編號: A001 名稱: 陳大文", "消費類型: 面部 日間", "分鐘/次: 45", "金額: 450.00", "應收: 450.00",
        "付款方式: 現金 收取: 500.00", "經手人: 陳美 找贖: 50.00" };
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join('\n').toStdString();
    EXPECT_LT(lines.indexOf("會員編號: A001 名稱: 陳大文"), lines.indexOf("消費類型: 面部 日間"));
    EXPECT_LT(lines.indexOf("金額: 450.00"), lines.indexOf("應收: 450.00"));
}

TEST_F(SaleReceipts, WithoutAMemberNameOrEmployeeTheirLinesAreLeftOut)
{
    SaleReceipt sale = sample();
    sale.memberName.clear();
    sale.employee.clear();
    const QStringList lines = printedLines(sale);
    EXPECT_FALSE(lines.join('\n').contains("會員編號")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("經手人"));
    EXPECT_TRUE(lines.contains("找贖: 50.00")) << lines.join('\n').toStdString();
}

// A layout printing to the queue "Receipt" of a private CUPS scheduler, whose printer the test reads.
class SalePrinting : public SaleReceipts {
protected:
    void SetUp() override
    {
        SaleReceipts::SetUp();
        server = std::make_unique<PrivateCupsServer>(
            QList<PrivateCupsServer::Queue> { { "Receipt", printer.deviceUri() } }, "Receipt");
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        insertDefaultReceiptSetup();
        dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
        setup.select();
        setup->printer = "Receipt";
        setup->autoPrintCount = 2;
        setup.update();
        mainDatabase.commit();
    }
    QString nextJobText(int number)
    {
        const QByteArray job = printer.receiveJob();
        const QString path = folder.file(QStringLiteral("job%1.pdf").arg(number));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job);
        file.close();
        return PdfText::pageText(path, 1);
    }

    SocketPrinter printer;
    std::unique_ptr<PrivateCupsServer> server;
};

TEST_F(SalePrinting, ABookedSalePrintsTheSetNumberOfReceiptsAndF11OneMore)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Service> facial = addService("FA01", 60, 600);
    TSaleForm form(TakingsMode::newRecord);
    EXPECT_TRUE(child<TXiButton>(&form, "printButton")->isHidden()) << "two automatic copies";
    form.prepareSale(chan);
    form.applyService(facial);
    child<TALEdit>(&form, "invoiceNo")->setText("77");

    child<QAction>(&form, "printAction")->trigger();
    EXPECT_TRUE(nextJobText(1).contains("單次消費編號: 77"));
    child<QAction>(&form, "saveAction")->trigger();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(server->jobs().size(), 1) << "the save prints nothing before the booking";
    form.bookingCommitted();
    for (int job = 2; job <= 3; ++job) {
        const QString text = nextJobText(job);
        EXPECT_TRUE(text.contains("單次消費編號: 77")) << text.toStdString();
        EXPECT_TRUE(text.contains("應收:")) << text.toStdString();
    }
    EXPECT_EQ(server->jobs().size(), 3);
}

// The window opened before midnight and the service entered after it.
TEST_F(SalePrinting, AfterMidnightEveryReceiptCarriesTheStoredStart)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Service> facial = addService("FA01", 60, 600);
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 17, 23, 50).stamp);
    TSaleForm form(TakingsMode::newRecord);
    form.prepareSale(chan);
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    form.applyService(facial);
    const QString started = "日期: " + dateTimeText(QDateTime(QDate(2024, 12, 17), QTime(23, 10)));
    child<QAction>(&form, "printAction")->trigger();
    EXPECT_TRUE(nextJobText(1).contains(started)) << started.toStdString();
    child<QAction>(&form, "saveAction")->trigger();
    ASSERT_EQ(form.result(), mrOk);
    const dbReference<Sale> booked = bookSale([&form](Sale& record) { form.readSale(record); });
    mainDatabase.commit();
    form.bookingCommitted();
    for (int job = 2; job <= 3; ++job)
        EXPECT_TRUE(nextJobText(job).contains(started));
    EXPECT_EQ(storedRecord(booked).transDate, makeDbDateTime(2024, 12, 17, 23, 10));
}

TEST_F(SalePrinting, NoReceiptPrintsForASaleTheChecksRefuse)
{
    TSaleForm form(TakingsMode::newRecord);
    form.prepareSale(addMember("A001", "陳大文"));
    form.applyService(addService("FA01", 60, 600));
    child<TALEdit>(&form, "minute")->setText("99999");
    dialogs.info("分鐘/次錯誤.");
    child<QAction>(&form, "saveAction")->trigger();
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(server->jobs().isEmpty());
}

} // namespace
