#pragma once

#include <QByteArray>
#include <QString>

// The ports a device setting can name ("COM1" to "COM8", "LPT1", "LPT2") and the Linux device
// files they stand for: COMn is /dev/ttyS(n-1), LPTn is /dev/lp(n-1).

// The device file of a port name; empty for a name that is not a port.
QString devicePath(const QString& portName);
// Points a port name at another device file (tests use pseudo-terminals); an empty path restores
// the standard device.
void setDevicePath(const QString& portName, const QString& path);

// One port opened for writing only, held exclusively and closed again when the object goes.
class DevicePort {
public:
    explicit DevicePort(const QString& portName);
    ~DevicePort();
    DevicePort(const DevicePort&) = delete;
    DevicePort& operator=(const DevicePort&) = delete;

    const QString& name() const { return portName; }
    // Opens the existing device; false when it is missing, cannot be written or is held by
    // another user.
    bool open();
    // Reads the line settings and sets the speed with 8 data bits, no parity, 1 stop bit and no
    // flow control; false when the device has no line settings (it is not a terminal) or the speed
    // is unknown. A device that refuses the new settings is written with its old ones.
    bool setLineSettings(int baudRate);
    // Writes all the bytes; false when the device takes fewer, also when it has not taken them
    // all within writeTimeoutMs.
    bool write(const QByteArray& bytes);

    static constexpr int writeTimeoutMs = 2000;

private:
    QString portName;
    int fd = -1;
};
