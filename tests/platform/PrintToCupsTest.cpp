#include "platform/PrintDocument.h"

#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

// A page range printed through Qt's printing reaches a real CUPS queue: the queue of a private
// scheduler hands the job to a socket that the test reads, and the job holds the chosen pages.
TEST(PrintToCups, ChosenPagesReachTheCupsPrinter)
{
    SocketPrinter device;
    PrivateCupsServer server({ { "Office", device.deviceUri() } });
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();

    const QPrinterInfo info = QPrinterInfo::printerInfo("Office");
    ASSERT_FALSE(info.isNull()) << "the queue is not among Qt's printers";
    QPrinter printer(info, QPrinter::HighResolution);

    PrintDocument doc;
    QFont font("Noto Sans CJK TC");
    font.setPixelSize(20);
    const char* const pages[] = { "first page", "second page", "third page" };
    for (int page = 0; page < 3; ++page)
        doc.drawText(page, QPointF(100, 100), QString("報表 %1").arg(pages[page]), font);

    QString error;
    ASSERT_TRUE(doc.print(printer, 2, 3, &error)) << error.toStdString();
    const QByteArray job = device.receiveJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();

    TempFolder folder;
    QFile file(folder.file("job.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(job);
    file.close();
    EXPECT_EQ(PdfText::pageCount(file.fileName()), 2);
    EXPECT_TRUE(PdfText::pageText(file.fileName(), 1).contains("second page"));
    EXPECT_TRUE(PdfText::pageText(file.fileName(), 2).contains("報表 third page"));

    const QList<PrivateCupsServer::Job> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].printer, "Office");
}
