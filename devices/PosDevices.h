#pragma once

#include <QString>
#include <functional>

// The cash drawer's connection: 0 none, 1-8 the serial ports COM1-COM8, 9 LPT1, 10 LPT2,
// 11 a raw job to the printer chosen in the printer settings.
extern int drawerPort;
// The pole display's connection: 0 none, 1-8 the serial ports COM1-COM8.
extern int displayPort;

// Kicks the drawer open on the given connection; true when the device took the bytes. A device
// that cannot be opened, set up or written is reported (a Chinese line, the device's name and the
// technical text below it); code 0 and a failed printer job are not.
bool openCashDrawer(int code);
// Shows the text on the pole display at COMn (n = code) in the given mode (1 amount due, 2 test,
// 4 change); the text goes in Big5, cut to 78 bytes. True when both writes succeeded.
bool showOnCustomerDisplay(int code, const QString& text, int mode);
// Prints count bytes as one raw job named "My Document"; true when the printer took them all.
bool sendRawToPrinter(const QString& printerName, const char* bytes, int count);

// Receives the device helpers' messages. The default shows each in a plain message box with one
// OK button and waits for it (standard error when there is no window system). An empty function
// restores the default.
using DeviceMessageReporter = std::function<void(const QString& message)>;
void setDeviceMessageReporter(DeviceMessageReporter reporter);
// Shows a device message through the installed reporter.
void reportDeviceMessage(const QString& message);
