#pragma once

#include "devices/PosDevices.h"
#include "platform/DevicePorts.h"
#include "support/PseudoTerminal.h"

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

    PseudoTerminal display;
    PseudoTerminal drawer;
};
