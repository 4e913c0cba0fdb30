#pragma once

#include <QByteArray>
#include <QString>
#include <termios.h>

// A pseudo-terminal standing in for a serial device: the program opens the device side by its
// path, the test reads what arrives on the other side and looks at the line settings.
class PseudoTerminal {
public:
    // The device starts with settings that differ from what the program sets: 1200 baud, 7 data
    // bits, even parity, 2 stop bits, output processing on.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return controller >= 0; }
    QString devicePath() const { return path; }
    // Everything written to the device so far, waiting at most timeoutMs for the first byte and
    // then until nothing more comes for a short while.
    QByteArray readAll(int timeoutMs = 2000);
    // Sends bytes from the device to the program, as a device answers on its line.
    bool send(const QByteArray& bytes);
    // The device's current line settings.
    termios settings() const;
    // Changes the device's output flags, as another program might have left them.
    void setOutputFlags(tcflag_t flags);

private:
    int controller = -1;
    int device = -1;
    QString path;
};
