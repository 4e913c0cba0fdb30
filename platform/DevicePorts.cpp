#include "platform/DevicePorts.h"

#include <QDeadlineTimer>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

QHash<QString, QString>& pathOverrides()
{
    static QHash<QString, QString> overrides;
    return overrides;
}

QString standardDevicePath(const QString& portName)
{
    for (int n = 1; n <= 8; ++n)
        if (portName == QStringLiteral("COM%1").arg(n))
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    for (int n = 1; n <= 2; ++n)
        if (portName == QStringLiteral("LPT%1").arg(n))
            return QStringLiteral("/dev/lp%1").arg(n - 1);
    return {};
}

speed_t speedCode(int baudRate)
{
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    default:
        return B0;
    }
}

} // namespace

QString devicePath(const QString& portName)
{
    const QString standard = standardDevicePath(portName);
    if (standard.isEmpty())
        return {};
    return pathOverrides().value(portName, standard);
}

void setDevicePath(const QString& portName, const QString& path)
{
    if (path.isEmpty())
        pathOverrides().remove(portName);
    else
        pathOverrides().insert(portName, path);
}

DevicePort::DevicePort(const QString& portName)
    : portName(portName)
{
}

DevicePort::~DevicePort()
{
    if (fd >= 0)
        ::close(fd);
}

bool DevicePort::open()
{
    const QString path = devicePath(portName);
    if (path.isEmpty())
        return false;
    // Non-blocking, so that neither a serial line without carrier detect nor a device that takes
    // no bytes can hang the program: writes wait for the device with a bound of their own.
    fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
        ::close(fd);
        fd = -1;
        return false;
    }
    return true;
}

bool DevicePort::setLineSettings(int baudRate)
{
    termios settings {};
    const speed_t speed = speedCode(baudRate);
    if (fd < 0 || speed == B0 || tcgetattr(fd, &settings) < 0)
        return false;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    settings.c_cflag = (settings.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8;
    // The bytes go out exactly as given, and neither modem lines nor flow control (RTS/CTS or
    // XON/XOFF, which a drawer or display does not speak) hold up the write.
    settings.c_oflag &= ~OPOST;
    settings.c_cflag = (settings.c_cflag & ~CRTSCTS) | CLOCAL;
    settings.c_iflag &= ~(IXON | IXOFF);
    tcsetattr(fd, TCSANOW, &settings);
    return true;
}

bool DevicePort::write(const QByteArray& bytes)
{
    if (fd < 0)
        return false;
    QDeadlineTimer deadline(writeTimeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0) {
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        pollfd ready { fd, POLLOUT, 0 };
        const int polled = poll(&ready, 1, int(deadline.remainingTime()));
        if (polled == 0) {
            // The device took nothing in time: what waits for it is dropped, so that closing the
            // port does not wait for it either.
            tcflush(fd, TCOFLUSH);
            return false;
        }
        if (polled < 0 && errno != EINTR)
            return false;
    }
    return true;
}
