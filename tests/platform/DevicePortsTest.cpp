/*
 * Checks how port names map to device files, and how a DevicePort opens, configures and writes to
 * the file its name maps to. The mapping is shared by the whole process: setDevicePath decides
 * what a DevicePort opened later will find, so a test that redirects a port hands it an empty path
 * at the end to bring the standard device back. Temporary files, /dev/full and pseudo terminals
 * take the place of real hardware.
 */
#include "platform/DevicePorts.h"

#include "support/PseudoTerminal.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

TEST(DevicePorts, StandardDeviceOfEveryPort)
{
    const std::pair<const char*, const char*> table[] = {
        { "COM1", "/dev/ttyS0" },
        { "COM2", "/dev/ttyS1" },
        { "COM3", "/dev/ttyS2" },
        { "COM4", "/dev/ttyS3" },
        { "COM5", "/dev/ttyS4" },
        { "COM6", "/dev/ttyS5" },
        { "COM7", "/dev/ttyS6" },
        { "COM8", "/dev/ttyS7" },
        { "LPT1", "/dev/lp0" },
        { "LPT2", "/dev/lp1" },
        { "COM9", "" },
        { "LPT3", "" },
        { "com1", "" },
        { "", "" },
    };
    // Names match exactly: a port outside the known range, a lower-case name and an empty name all
    // give an empty path.
    for (const auto& [port, path] : table)
        EXPECT_EQ(devicePath(port), QString(path)) << port;
}

TEST(DevicePorts, OverrideAppliesToItsPortUntilRestored)
{
    setDevicePath("COM3", "/tmp/somewhere");
    EXPECT_EQ(devicePath("COM3"), "/tmp/somewhere");
    EXPECT_EQ(devicePath("COM4"), "/dev/ttyS3");
    setDevicePath("COM3", "");
    EXPECT_EQ(devicePath("COM3"), "/dev/ttyS2");

    // A port without a standard device cannot gain one through an override; the call leaves its
    // path empty.
    setDevicePath("COM9", "/tmp/somewhere");
    EXPECT_EQ(devicePath("COM9"), "");
}

TEST(DevicePorts, OpenNeedsAnExistingDeviceThatNobodyHolds)
{
    TempFolder folder;
    setDevicePath("LPT1", folder.file("missing"));
    DevicePort missing("LPT1");
    // Opening must fail without creating the file, or a wrong path would silently collect output
    // in a new plain file.
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(QFile::exists(folder.file("missing")));

    QFile device(folder.file("device"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    setDevicePath("LPT1", device.fileName());
    {
        // The block bounds the lifetime of the first port: while it lives a second open fails, and
        // its destruction frees the device for the open that follows.
        DevicePort first("LPT1");
        ASSERT_TRUE(first.open());
        DevicePort second("LPT1");
        EXPECT_FALSE(second.open());
        // A plain file has no line settings.
        EXPECT_FALSE(first.setLineSettings(9600));
        // The explicit length of 2 is needed because the first byte is zero and would otherwise
        // end the string. Reading both bytes back later shows that binary data passes unchanged.
        EXPECT_TRUE(first.write(QByteArray("\x00\xFF", 2)));
    }
    DevicePort again("LPT1");
    EXPECT_TRUE(again.open());
    setDevicePath("LPT1", "");

    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_EQ(device.readAll(), QByteArray("\x00\xFF", 2));
}

TEST(DevicePorts, WriteFailsWhenTheDeviceTakesNothing)
{
    // This device can be opened, but each write to it fails as if the disk were full, so the
    // failure must come from write and not from open.
    setDevicePath("LPT2", "/dev/full");
    DevicePort port("LPT2");
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(port.write("x"));
    setDevicePath("LPT2", "");
}

namespace {

// Leaves hardware and software flow control switched on at the device, as another program might.
void switchOnFlowControl(const QString& path)
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios settings {};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    settings.c_cflag |= CRTSCTS;
    settings.c_iflag |= IXON | IXOFF;
    settings.c_cc[VSTART] = 0x11;
    settings.c_cc[VSTOP] = 0x13;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
    ::close(fd);
}

} // namespace

TEST(DevicePorts, LineSettingsSwitchOffFlowControl)
{
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.isOpen());
    switchOnFlowControl(terminal.devicePath());
    // Confirms the starting state; without it the later checks would pass even if there had been
    // no flow control to switch off.
    ASSERT_TRUE(terminal.settings().c_iflag & IXON);
    setDevicePath("COM1", terminal.devicePath());

    DevicePort port("COM1");
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(port.setLineSettings(2400));
    const termios settings = terminal.settings();
    EXPECT_EQ(settings.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B2400));
    // Masking size, parity and stop bits together and finding only CS8 means 8 data bits, no
    // parity and one stop bit.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    // A stop character from the device is only data: the bytes still go out.
    ASSERT_TRUE(terminal.send("\x13"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the line discipline takes it in
    EXPECT_TRUE(port.write("\x1B"
                           "s1"));
    EXPECT_EQ(terminal.readAll(1000),
        QByteArray("\x1B"
                   "s1"));
    setDevicePath("COM1", "");
}

TEST(DevicePorts, WriteGivesUpOnADeviceThatTakesNothing)
{
    // Held by pointer so that the terminal can be destroyed before the end of the test, which the
    // hang-up below relies on.
    auto terminal = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(terminal->isOpen());
    setDevicePath("COM2", terminal->devicePath());
    DevicePort port("COM2");
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(port.setLineSettings(9600));

    // Nobody reads the other side: its buffer fills and the device takes no more.
    std::promise<bool> written;
    std::future<bool> result = written.get_future();
    QElapsedTimer clock;
    clock.start();
    // One mebibyte, meant to be far more than the terminal buffers. The write runs in its own
    // thread so that the test can stop waiting after 10 seconds.
    std::thread writer([&] { written.set_value(port.write(QByteArray(1 << 20, 'x'))); });
    const bool ended = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended)
        terminal.reset(); // hangs up the device, so that a write without a bound returns
    writer.join();
    EXPECT_TRUE(ended) << "the write did not give up";
    EXPECT_FALSE(result.get());
    // The port has to keep trying for at least a second, so that a slow device gets a chance, yet
    // give up within five.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 5000);
    setDevicePath("COM2", "");
}
