/*
 * Runs real LibreOffice conversions from CSV to xls and checks the profile folder, the timeout and
 * parallel use. Each test works in its own temporary folder and goes through xlsOf, which returns
 * the path of the written file, or an empty string with the reason in the error. The timeout is a
 * setting shared by later conversions, so the test that shortens it sets a long one again before
 * converting anything else.
 */
#include "platform/OfficeConverter.h"

#include "support/FileContents.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs a block with the user's cache folder in a folder of the test's own.
class CacheFolder {
public:
    // The old value is read before the new one is set, and the destructor puts it back. The object
    // must therefore outlive every conversion that is to use the test's cache folder.
    explicit CacheFolder(const QString& path)
        : saved(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path));
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", saved); }

private:
    QByteArray saved;
};

// Running processes whose command line mentions the text.
int processesMentioning(const QString& text)
{
    int found = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The kernel separates the arguments with zero bytes; turning them into spaces makes the
        // command line one searchable text.
        QByteArray commandLine = readFileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
        commandLine.replace('\0', ' ');
        if (QString::fromUtf8(commandLine).contains(text))
            ++found;
    }
    return found;
}

QString xlsOf(const QString& csv, const QString& outputFolder, QString* error = nullptr)
{
    return OfficeConverter::convert(csv, outputFolder, QStringLiteral("xls:MS Excel 97"), {}, error);
}

} // namespace

TEST(OfficeConverter, ProfileIsMadeOnceInTheUsersCacheFolder)
{
    TempFolder folder;
    CacheFolder cache(folder.file("cache"));
    ASSERT_TRUE(writeFileBytes(folder.file("a.csv"), "名稱,數量\r\n面部護理,2\r\n"));

    QString error;
    ASSERT_FALSE(xlsOf(folder.file("a.csv"), folder.file("out1"), &error).isEmpty()) << error.toStdString();
    const QString profile = folder.file("cache/orvalis/lo-profile-0");
    ASSERT_TRUE(QFileInfo::exists(profile + "/user/registrymodifications.xcu"));
    // Plants a marker inside the profile. A second conversion that rebuilt the profile folder from
    // scratch would remove it, so its survival shows reuse.
    ASSERT_TRUE(writeFileBytes(profile + "/user/left-by-the-test", "x"));

    ASSERT_FALSE(xlsOf(folder.file("a.csv"), folder.file("out2"), &error).isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(profile + "/user/left-by-the-test")) << "the profile was made again";
}

TEST(OfficeConverter, TimeoutEndsEveryLibreOfficeProcessAndTheNextConversionWorks)
{
    TempFolder folder;
    const QString big = folder.file("big-input.csv");
    {
        // The block closes the file, which flushes the last buffered rows before LibreOffice reads
        // it.
        QFile csv(big);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // Row 1234, for example, becomes M1234 with the amount 234.50.
        for (int row = 0; row < 400000; ++row)
            csv.write(QStringLiteral("M%1,陳大文,面部護理,%2.50\r\n").arg(row).arg(row % 1000).toUtf8());
    }
    // A second is far less than reading 400,000 rows takes, even with LibreOffice started at once.
    OfficeConverter::setTimeout(1000);
    QString error;
    EXPECT_TRUE(xlsOf(big, folder.file("out1"), &error).isEmpty());
    // Back to three minutes, as the small conversion at the end has to run to completion.
    OfficeConverter::setTimeout(180000);
    EXPECT_EQ(error, "LibreOffice 轉換逾時.");

    QElapsedTimer waited;
    waited.start();
    // Ended processes may take a moment to leave the process table, so this polls for up to three
    // seconds. The input path in the command line tells this conversion's processes from others.
    while (processesMentioning(big) > 0 && waited.elapsed() < 3000)
        QThread::msleep(50);
    EXPECT_EQ(processesMentioning(big), 0) << "a LibreOffice process outlived the timeout";

    ASSERT_TRUE(writeFileBytes(folder.file("small.csv"), "a,b\r\n1,2\r\n"));
    EXPECT_FALSE(xlsOf(folder.file("small.csv"), folder.file("out2"), &error).isEmpty())
        << error.toStdString();
}

TEST(OfficeConverter, ConversionsAtTheSameTimeAllSucceed)
{
    TempFolder folder;
    std::vector<std::future<QString>> running;
    for (int n = 0; n < 3; ++n) {
        const QString csv = folder.file(QStringLiteral("in%1.csv").arg(n));
        EXPECT_TRUE(writeFileBytes(csv, QStringLiteral("編號,金額\r\nA%1,%1.50\r\n").arg(n).toUtf8()));
        const QString out = folder.file(QStringLiteral("out%1").arg(n));
        // The async policy gives each conversion its own thread; the default could defer them and
        // run them one by one. The paths are captured by value because they go out of scope with
        // each loop pass.
        running.push_back(std::async(std::launch::async, [csv, out] {
            QString error;
            const QString written = xlsOf(csv, out, &error);
            // On failure the error text takes the place of the path, so the check below fails and
            // prints the reason.
            return written.isEmpty() ? error : written;
        }));
    }
    for (auto& conversion : running) {
        const QString result = conversion.get();
        // An xls file starts with these four bytes, so a mere copy of the CSV would not pass.
        EXPECT_TRUE(readFileBytes(result).startsWith("\xD0\xCF\x11\xE0")) << result.toStdString();
    }
}
