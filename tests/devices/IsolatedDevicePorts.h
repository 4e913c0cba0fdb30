#pragma once

#include "devices/PosDevices.h"
#include "platform/DevicePorts.h"

#include <QStringList>

// While it lives, every port points at a missing file in `folder`, so that no test reaches a real
// device, and the device helpers' messages are collected in `messages`.
class IsolatedDevicePorts {
public:
    explicit IsolatedDevicePorts(const QString& folder)
    {
        for (const char* port : allPorts)
            setDevicePath(port, folder + "/" + port + "-missing");
        setDeviceMessageReporter([this](const QString& message) { messages << message; });
    }
    ~IsolatedDevicePorts()
    {
        for (const char* port : allPorts)
            setDevicePath(port, "");
        setDeviceMessageReporter({});
    }
    IsolatedDevicePorts(const IsolatedDevicePorts&) = delete;
    IsolatedDevicePorts& operator=(const IsolatedDevicePorts&) = delete;

    static constexpr const char* allPorts[]
        = { "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "LPT1", "LPT2" };
    QStringList messages;
};
