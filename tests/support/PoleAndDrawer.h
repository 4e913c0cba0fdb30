#pragma once

#include "devices/PosDevices.h"
#include "platform/DevicePorts.h"
#include "support/PseudoTerminal.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// A window fixture with the pole display on COM1 and the cash drawer on COM2, both
// pseudo-terminals; a device message fails the test.
template <class Window> class WithPoleAndDrawer : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        setDevicePath("COM1", display.devicePath());
        setDevicePath("COM2", drawer.devicePath());
        displayPort = 1;
        drawerPort = 2;
        setDeviceMessageReporter([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    }
    void TearDown() override
    {
        displayPort = 0;
        drawerPort = 0;
        setDevicePath("COM1", "");
        setDevicePath("COM2", "");
        setDeviceMessageReporter({});
        Window::TearDown();
    }

    // The bytes that show `text` on the pole display with lamp `mode` ("1" the amount due, "4" the
    // change).
    static QByteArray shown(const char* mode, const QString& text)
    {
        return QByteArray("\x1Bs") + mode + "\x1BQA " + text.toUtf8() + "\r";
    }

    PseudoTerminal display;
    PseudoTerminal drawer;
};
