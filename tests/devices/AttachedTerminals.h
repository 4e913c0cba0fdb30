#pragma once

#include "platform/DevicePorts.h"
#include "support/PseudoTerminal.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Pseudo-terminals standing in for serial ports; each stays open while this lives.
class AttachedTerminals {
public:
    // A new terminal that the port's device path now leads to.
    PseudoTerminal& attach(const QString& port)
    {
        terminals.push_back(std::make_unique<PseudoTerminal>());
        PseudoTerminal& terminal = *terminals.back();
        EXPECT_TRUE(terminal.isOpen());
        setDevicePath(port, terminal.devicePath());
        return terminal;
    }

private:
    std::vector<std::unique_ptr<PseudoTerminal>> terminals;
};
