#include "devices/PosDevices.h"

#include "AttachedTerminals.h"
#include "IsolatedDevicePorts.h"
#include "platform/DevicePorts.h"
#include "platform/Printers.h"
#include "support/PrivateCupsServer.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>

namespace {

// Builds the array byte by byte so that zero bytes are kept; made from a plain char pointer, it
// would end at the first zero.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char value : values)
        result += char(value);
    return result;
}

// CSIZE covers several bits, so they are masked out and compared as a whole with CS8. PARENB clear
// means no parity, and CSTOPB clear means one stop bit, as setting it asks for two.
bool isEightNoneOne(const termios& settings)
{
    return (settings.c_cflag & CSIZE) == CS8 && !(settings.c_cflag & PARENB) && !(settings.c_cflag & CSTOPB);
}

// No test reaches a real device; the messages the helpers report are collected.
class PosDevicesTest : public ::testing::Test {
protected:
    // An existing plain file standing in for a parallel port.
    QString attachFile(const QString& port)
    {
        const QString path = folder.file(port);
        QFile file(path);
        // Opening for writing creates the file empty, and it is closed again when the function
        // returns. What a test finds in it later was therefore written by the helper.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        setDevicePath(port, path);
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be read from passing as an empty one in the tests
        // that expect no output.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // The order of these members matters: ports takes its path from folder, and messages refers
    // into ports. Destruction runs the other way, so the ports are reset before the folder object
    // goes.
    TempFolder folder;
    IsolatedDevicePorts ports { folder.path() };
    QStringList& messages = ports.messages;
    AttachedTerminals terminals;
};

TEST_F(PosDevicesTest, SerialDrawerGetsBellAt9600EightNoneOne)
{
    // Codes 1 to 8 stand for COM1 to COM8, each checked on a terminal of its own.
    for (int code = 1; code <= 8; ++code) {
        const QString port = QStringLiteral("COM%1").arg(code);
        PseudoTerminal& terminal = terminals.attach(port);
        EXPECT_TRUE(openCashDrawer(code)) << code;
        EXPECT_EQ(terminal.readAll(), bytes({ 0x07 })) << code;
        const termios settings = terminal.settings();
        EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600)) << code;
        EXPECT_TRUE(isEightNoneOne(settings)) << code;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(PosDevicesTest, ParallelDrawersGetTheirOwnKickOnTheirOwnPort)
{
    const QString lpt1 = attachFile("LPT1");
    const QString lpt2 = attachFile("LPT2");

    // Code 9 is LPT1 and code 10 is LPT2, and their kick sequences differ in content and length.
    EXPECT_TRUE(openCashDrawer(9));
    EXPECT_EQ(contents(lpt1), bytes({ 0x1B, 0x70, 0x00, 0x3C, 0xFF, 0x1B, 0x21, 0x00 }));
    EXPECT_EQ(contents(lpt2), QByteArray());

    EXPECT_TRUE(openCashDrawer(10));
    EXPECT_EQ(contents(lpt2), bytes({ 0x1B, 0x70, 0x30, 0x37, 0x79 }));
    // Still the eight bytes of the first kick, so the second one added nothing to the wrong port.
    EXPECT_EQ(contents(lpt1).size(), 8);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(PosDevicesTest, CodeZeroSendsNothingAndSaysNothing)
{
    // Both kinds of port are attached, so anything sent by mistake would arrive somewhere it can
    // be seen.
    PseudoTerminal& com1 = terminals.attach("COM1");
    const QString lpt1 = attachFile("LPT1");

    EXPECT_FALSE(openCashDrawer(0));
    EXPECT_FALSE(showOnCustomerDisplay(0, "12.00", 1));
    EXPECT_EQ(com1.readAll(300), QByteArray());
    EXPECT_EQ(contents(lpt1), QByteArray());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PosDevicesTest, DisplayTestSendsModeThenFramedText)
{
    PseudoTerminal& terminal = terminals.attach("COM4");
    // Output processing left on by another program must not change the carriage return.
    terminal.setOutputFlags(OPOST | OCRNL);

    // OCRNL would turn the closing "\r" into "\n" on its way out, so the expected bytes below hold
    // only if the helper resets the output flags.
    EXPECT_TRUE(showOnCustomerDisplay(4, "123456.78", 2));
    // The third byte is the mode as an ASCII digit: mode 2 gives 0x32. The text then stands
    // between ESC Q A with a space and a carriage return.
    EXPECT_EQ(terminal.readAll(),
        bytes({ 0x1B, 0x73, 0x32 }) + bytes({ 0x1B, 0x51, 0x41, 0x20 }) + "123456.78" + "\r");
    const termios settings = terminal.settings();
    // The display runs at 2400 baud, the drawer at 9600, so the speed has to be set for each kind
    // of device.
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B2400));
    EXPECT_TRUE(isEightNoneOne(settings));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(PosDevicesTest, DisplayTextGoesInBig5CutAt78Bytes)
{
    PseudoTerminal& terminal = terminals.attach("COM1");

    // Each of the two Chinese characters takes two bytes in Big5: A7 E4 and C4 F2.
    EXPECT_TRUE(showOnCustomerDisplay(1, QString::fromUtf8("找續 5.00"), 4));
    EXPECT_EQ(terminal.readAll(),
        bytes({ 0x1B, 0x73, 0x34, 0x1B, 0x51, 0x41, 0x20, 0xA7, 0xE4, 0xC4, 0xF2 }) + " 5.00\r");

    // 77 digits and one two-byte character make 79 bytes. A cut at exactly 78 would leave half a
    // character on the display, so the whole character is dropped and 77 bytes remain.
    const QString longText = QString(77, '8') + QString::fromUtf8("元");
    EXPECT_TRUE(showOnCustomerDisplay(1, longText, 1));
    EXPECT_EQ(terminal.readAll(), QByteArray("\x1Bs1\x1BQA ") + QByteArray(77, '8') + "\r");
}

TEST_F(PosDevicesTest, FailuresAreReportedByPortName)
{
    struct Case {
        const char* what;
        std::function<bool()> call;
        QString expected;
    };
    // The plain file can be opened but has no terminal settings, which gives a different message
    // from a port that cannot be opened at all.
    attachFile("COM2");
    // /dev/full opens normally and fails each write with "no space left", so this case gets past
    // opening and reaches the write error.
    setDevicePath("LPT1", "/dev/full");
    const Case cases[] = {
        { "missing serial drawer", [] { return openCashDrawer(3); }, "不能開啟 COM3.\nUnable to open COM3" },
        { "missing parallel drawer", [] { return openCashDrawer(10); },
            "不能開啟 LPT2.\nUnable to open LPT2" },
        { "missing display", [] { return showOnCustomerDisplay(5, "1", 1); },
            "不能開啟 COM5.\nUnable to open COM5" },
        { "drawer port that is no terminal", [] { return openCashDrawer(2); },
            "COM2 不能使用.\nCOM2 is not available." },
        { "display port that is no terminal", [] { return showOnCustomerDisplay(2, "1", 1); },
            "COM2 不能使用.\nCOM2 is not available." },
        { "device that takes nothing", [] { return openCashDrawer(9); },
            "不能寫入 LPT1.\nUnable to write LPT1" },
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison also proves that one failure gives exactly
        // one message.
        messages.clear();
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(messages, QStringList { c.expected }) << c.what;
    }
    // The two failed calls on COM2 wrote nothing into the file, although it could be opened.
    EXPECT_EQ(contents(folder.file("COM2")), QByteArray());
}

TEST_F(PosDevicesTest, PortHeldByAnotherUserCannotBeOpened)
{
    PseudoTerminal& terminal = terminals.attach("COM6");
    QFile holder(terminal.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // A flock belongs to the open file, not to the process, so this second handle can stand for
    // another program. LOCK_NB makes a lock that cannot be had fail at once instead of hanging the
    // test.
    ASSERT_EQ(flock(holder.handle(), LOCK_EX | LOCK_NB), 0);

    EXPECT_FALSE(openCashDrawer(6));
    EXPECT_EQ(messages, QStringList { "不能開啟 COM6.\nUnable to open COM6" });
    EXPECT_EQ(terminal.readAll(300), QByteArray());
}

TEST_F(PosDevicesTest, ChangeOnDisplayThenDrawerAsAtPayment)
{
    PseudoTerminal& drawer = terminals.attach("COM7");
    PseudoTerminal& display = terminals.attach("COM8");

    // At payment the change is shown before the drawer opens; each device gets its own bytes and
    // nothing of the other's.
    EXPECT_TRUE(showOnCustomerDisplay(8, "30.00", 4));
    EXPECT_TRUE(openCashDrawer(7));
    EXPECT_EQ(display.readAll(), QByteArray("\x1Bs4\x1BQA 30.00\r"));
    EXPECT_EQ(drawer.readAll(), bytes({ 0x07 }));
}

// A private CUPS server with one raw queue whose device is a socket the test reads.
class RawPrintTest : public PosDevicesTest {
protected:
    void SetUp() override
    {
        PosDevicesTest::SetUp();
        // defaultQueue() is virtual, and is called here rather than in a constructor so that the
        // override of a derived fixture takes effect.
        server = std::make_unique<PrivateCupsServer>(
            QList<PrivateCupsServer::Queue> { { "Receipt", printer.deviceUri() } }, defaultQueue());
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
    }
    void TearDown() override
    {
        // The chosen printer is a setting outside the fixture, so it is cleared for the next test.
        setCurrentPrinterName("");
        server.reset();
        PosDevicesTest::TearDown();
    }
    // An empty name leaves the server without a default printer.
    virtual QString defaultQueue() const { return {}; }

    void expectOneDrawerJob()
    {
        EXPECT_EQ(printer.receiveJob(), bytes({ 0x1B, 0x70, 0x00, 0x19, 0xFA, 0x00 }))
            << server->failure().toStdString();
        const QList<PrivateCupsServer::Job> jobs = server->jobs();
        // Guards the jobs[0] below. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs[0].printer, "Receipt");
        EXPECT_EQ(jobs[0].title, "My Document");
        EXPECT_EQ(jobs[0].format, "application/vnd.cups-raw");
    }

    SocketPrinter printer;
    std::unique_ptr<PrivateCupsServer> server;
};

TEST_F(RawPrintTest, RawJobCarriesTheBytesUnderItsTitle)
{
    // The kick holds zero bytes in the middle and at the end, so its length is passed as 6 instead
    // of being found by a terminator. The cast is needed because 0xFA does not fit a signed char
    // within braces.
    const char kick[] = { 0x1B, 0x70, 0x00, 0x19, char(0xFA), 0x00 };
    EXPECT_TRUE(sendRawToPrinter("Receipt", kick, 6));
    expectOneDrawerJob();
}

TEST_F(RawPrintTest, DrawerBehindTheChosenPrinter)
{
    setCurrentPrinterName("Receipt");
    // Code 11 is the drawer connected to the printer; its kick goes out as a raw print job.
    EXPECT_TRUE(openCashDrawer(11));
    expectOneDrawerJob();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RawPrintTest, FailedJobIsNotReportedButReturnsFalse)
{
    EXPECT_FALSE(sendRawToPrinter("NoSuchPrinter", "x", 1));
    // The part after the slash is a queue that exists, so a name with a path in it must not lead
    // to that queue.
    EXPECT_FALSE(sendRawToPrinter("../Receipt", "x", 1));

    // No printer chosen and no default printer: nothing is sent.
    EXPECT_FALSE(openCashDrawer(11));
    // A printer that is chosen but unknown fails just like no printer at all, again without a
    // message.
    setCurrentPrinterName("Gone");
    EXPECT_FALSE(openCashDrawer(11));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(server->jobs().isEmpty());
}

// The same server, but with its one queue as the default printer.
class RawPrintToDefaultTest : public RawPrintTest {
protected:
    QString defaultQueue() const override { return "Receipt"; }
};

TEST_F(RawPrintToDefaultTest, DrawerUsesTheDefaultPrinterWhenNoneIsChosen)
{
    EXPECT_TRUE(openCashDrawer(11));
    expectOneDrawerJob();
}

} // namespace
