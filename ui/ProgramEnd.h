#pragma once

#include <functional>

// Ends the program at once with `exitCode`, without the closing question or the on-exit backup.
void endProgram(int exitCode);

// Tests keep the process: while a handler is installed, endProgram only calls it.
void setProgramEndForTesting(std::function<void(int exitCode)> handler);
