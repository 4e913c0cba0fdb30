#include "sales/ReceiptBuilder.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/MainDatabaseFolder.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A database whose stored receipt layout prints to the queue "Receipt" of a private CUPS
// scheduler, also its default queue; the queue's printer is a socket the test reads.
class ReceiptPrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isOpen());
        server = std::make_unique<PrivateCupsServer>(
            QList<PrivateCupsServer::Queue> { { "Receipt", printer.deviceUri() } }, "Receipt");
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        insertDefaultReceiptSetup();
        dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
        setup.select();
        setup->printer = "Receipt";
        setup.update();
        mainDatabase.commit();
    }
    // The next job that reaches the printer, as a PDF file of the test's folder.
    QString receivedPdf(int number)
    {
        const QByteArray job = printer.receiveJob();
        EXPECT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString path = data.file(QStringLiteral("job%1.pdf").arg(number));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job);
        return path;
    }

    MainDatabaseFolder data;
    SocketPrinter printer;
    std::unique_ptr<PrivateCupsServer> server;
};

} // namespace

TEST_F(ReceiptPrintingTest, CopiesReachTheLayoutsPrinterOnTheirOwnPageLength)
{
    int copy = 0;
    QString error;
    const bool printed = printReceiptCopies(
        3,
        [&copy](ReceiptBuilder& receipt) {
            receipt.buildReceipt(
                std::nullopt, "1/1/2024", QStringLiteral("單次消費編號: %1").arg(++copy), "");
            receipt.beginLines();
            receipt.leftLine("Copy");
            receipt.endLines();
            receipt.foot();
            receipt.finish();
        },
        &error);
    ASSERT_TRUE(printed) << error.toStdString();

    // Table top 33, the line, 10 mm, two foot lines of 4 mm, 5 mm below: 70 x 56 mm.
    for (int job = 1; job <= 3; ++job) {
        const QString pdf = receivedPdf(job);
        EXPECT_EQ(PdfText::pageCount(pdf), 1);
        const QSizeF paper = PdfText::pageSizeMm(pdf);
        EXPECT_NEAR(paper.width(), 70, 0.5);
        EXPECT_NEAR(paper.height(), 56, 0.5);
        EXPECT_TRUE(PdfText::pageText(pdf, 1).contains(QStringLiteral("單次消費編號: %1").arg(job)));
    }
    const QList<PrivateCupsServer::Job> jobs = server->jobs();
    ASSERT_EQ(jobs.size(), 3);
    for (const PrivateCupsServer::Job& job : jobs)
        EXPECT_EQ(job.printer, "Receipt");

    EXPECT_TRUE(printReceiptCopies(0, [](ReceiptBuilder&) { FAIL() << "nothing is drawn for no copies"; }));
    EXPECT_TRUE(printReceiptCopies(-1, [](ReceiptBuilder&) { FAIL() << "nothing is drawn for no copies"; }));
    EXPECT_EQ(server->jobs().size(), 3);
}

TEST_F(ReceiptPrintingTest, APrinterTheSystemLostPrintsToTheDefault)
{
    ReceiptLayout layout = loadReceiptLayout();
    layout.printer = "Vanished";
    ReceiptBuilder receipt(layout);
    receipt.buildReceipt(std::nullopt, "1/1/2024", "", "");
    receipt.finish();
    QString error;
    ASSERT_TRUE(receipt.print(&error)) << error.toStdString();
    EXPECT_EQ(PdfText::pageCount(receivedPdf(1)), 1);
    ASSERT_EQ(server->jobs().size(), 1);
    EXPECT_EQ(server->jobs()[0].printer, "Receipt");
}
