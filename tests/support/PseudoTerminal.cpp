#include "PseudoTerminal.h"

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    termios initial {};
    cfmakeraw(&initial);
    initial.c_cflag = (initial.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CREAD;
    initial.c_oflag |= OPOST;
    cfsetispeed(&initial, B1200);
    cfsetospeed(&initial, B1200);
    char name[256] = {};
    if (openpty(&controller, &device, name, &initial, nullptr) < 0) {
        controller = device = -1;
        return;
    }
    path = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    if (controller >= 0)
        close(controller);
    if (device >= 0)
        close(device);
}

QByteArray PseudoTerminal::readAll(int timeoutMs)
{
    QByteArray bytes;
    int wait = timeoutMs;
    for (;;) {
        pollfd ready { controller, POLLIN, 0 };
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return bytes;
        char buffer[256];
        const ssize_t got = read(controller, buffer, sizeof buffer);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, got);
        wait = 200;
    }
}

bool PseudoTerminal::send(const QByteArray& bytes)
{
    return write(controller, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

termios PseudoTerminal::settings() const
{
    termios current {};
    tcgetattr(device, &current);
    return current;
}

void PseudoTerminal::setOutputFlags(tcflag_t flags)
{
    termios current = settings();
    current.c_oflag = flags;
    tcsetattr(device, TCSANOW, &current);
}
