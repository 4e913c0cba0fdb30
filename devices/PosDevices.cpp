/*
 * Sends short byte sequences to a cash drawer, a pole display or a printer, choosing the
 * connection by a numeric code. For a port, the code is turned into a name, the port is opened,
 * given its speed if it is serial, and written, and the first step that fails ends the call with
 * one message. Those messages go through a single replaceable reporter, while raw printer jobs
 * bypass it and only return a result. The two global port codes are not read here: callers pass
 * the code they want.
 */
#include "devices/PosDevices.h"

#include "platform/Big5Text.h"
#include "platform/DevicePorts.h"
#include "platform/Printers.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int drawerPort = 0;
int displayPort = 0;

namespace {

constexpr int drawerBaudRate = 9600;
constexpr int displayBaudRate = 2400;
constexpr qsizetype displayTextLimit = 78;

const QByteArray serialDrawerKick("\x07", 1);
// The lengths are explicit because some sequences contain zero bytes; measured as a C string, this
// one would end after 2 of its 8 bytes.
const QByteArray lpt1DrawerKick("\x1B\x70\x00\x3C\xFF\x1B\x21\x00", 8);
const QByteArray lpt2DrawerKick("\x1B\x70\x30\x37\x79", 5);
const QByteArray printerDrawerKick("\x1B\x70\x00\x19\xFA\x00", 6);

void showPlainMessage(const QString& message)
{
    // QMessageBox needs a QApplication. With only a QCoreApplication, or no application object at
    // all, the cast yields null and the message goes to standard error.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    // Blocks until the user closes the box, so the drawer or display call that reported the
    // failure returns only after that.
    QMessageBox::information(
        QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), message);
}

DeviceMessageReporter& messageReporter()
{
    static DeviceMessageReporter reporter = showPlainMessage;
    return reporter;
}

// Opens the port and, for a serial port, sets its speed with 8N1; reports a failure.
bool openPort(DevicePort& port, int baudRate)
{
    const QString name = port.name();
    if (!port.open()) {
        // One arg() call fills both %1 places, in the Chinese and the English line.
        reportDeviceMessage(QStringLiteral("不能開啟 %1.\nUnable to open %1").arg(name));
        return false;
    }
    // A speed of 0 marks a port without line settings and skips this step.
    if (baudRate > 0 && !port.setLineSettings(baudRate)) {
        reportDeviceMessage(QStringLiteral("%1 不能使用.\n%1 is not available.").arg(name));
        return false;
    }
    return true;
}

bool writeToPort(DevicePort& port, const QByteArray& bytes)
{
    if (port.write(bytes))
        return true;
    reportDeviceMessage(QStringLiteral("不能寫入 %1.\nUnable to write %1").arg(port.name()));
    return false;
}

QString serialPortName(int code)
{
    return QStringLiteral("COM%1").arg(code);
}

} // namespace

void setDeviceMessageReporter(DeviceMessageReporter reporter)
{
    messageReporter() = reporter ? std::move(reporter) : showPlainMessage;
}

void reportDeviceMessage(const QString& message)
{
    messageReporter()(message);
}

bool openCashDrawer(int code)
{
    if (code == 11) {
        const QString printer = currentPrinterName();
        // An empty name means there is no printer to send to; the result is false, with no
        // message.
        return !printer.isEmpty()
            && sendRawToPrinter(printer, printerDrawerKick.constData(), int(printerDrawerKick.size()));
    }
    if (code >= 1 && code <= 8) {
        DevicePort port(serialPortName(code));
        return openPort(port, drawerBaudRate) && writeToPort(port, serialDrawerKick);
    }
    if (code == 9 || code == 10) {
        // A parallel port has no line settings: it is opened and written as it is.
        DevicePort port(code == 9 ? QStringLiteral("LPT1") : QStringLiteral("LPT2"));
        return openPort(port, 0) && writeToPort(port, code == 9 ? lpt1DrawerKick : lpt2DrawerKick);
    }
    return false;
}

bool showOnCustomerDisplay(int code, const QString& text, int mode)
{
    // The mode is sent as a single digit character, so it has to lie in 0 to 9: mode 2 becomes
    // '2', while 10 would become ':'.
    if (code < 1 || code > 8 || mode < 0 || mode > 9)
        return false;
    DevicePort port(serialPortName(code));
    if (!openPort(port, displayBaudRate))
        return false;
    const QByteArray modeSequence = QByteArray("\x1B"
                                               "s")
        + char('0' + mode);
    // The carriage return is added after the text is cut, so a long text cannot push it out: at
    // most 4 + 78 + 1 = 83 bytes are sent.
    const QByteArray textSequence = QByteArray("\x1B"
                                               "QA ")
        + toBig5(text, displayTextLimit) + '\r';
    // The mode goes first, and if that write fails the text is not sent.
    return writeToPort(port, modeSequence) && writeToPort(port, textSequence);
}

bool sendRawToPrinter(const QString& printerName, const char* bytes, int count)
{
    // QByteArray takes a negative size as a request to measure up to a zero byte, which raw data
    // need not have.
    if (count < 0)
        return false;
    return printRawJob(printerName, QByteArray(bytes, count), QStringLiteral("My Document"));
}
