#include "platform/DevicePorts.h"

#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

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

    setDevicePath("COM9", "/tmp/somewhere");
    EXPECT_EQ(devicePath("COM9"), "");
}

TEST(DevicePorts, OpenNeedsAnExistingDeviceThatNobodyHolds)
{
    TempFolder folder;
    setDevicePath("LPT1", folder.file("missing"));
    DevicePort missing("LPT1");
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(QFile::exists(folder.file("missing")));

    QFile device(folder.file("device"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    setDevicePath("LPT1", device.fileName());
    {
        DevicePort first("LPT1");
        ASSERT_TRUE(first.open());
        DevicePort second("LPT1");
        EXPECT_FALSE(second.open());
        // A plain file has no line settings.
        EXPECT_FALSE(first.setLineSettings(9600));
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
    setDevicePath("LPT2", "/dev/full");
    DevicePort port("LPT2");
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(port.write("x"));
    setDevicePath("LPT2", "");
}
