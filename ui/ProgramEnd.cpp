#include "ui/ProgramEnd.h"

#include <cstdlib>

namespace {

std::function<void(int)>& programEnd()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void endProgram(int exitCode)
{
    if (programEnd()) {
        programEnd()(exitCode);
        return;
    }
    std::exit(exitCode);
}

void setProgramEndForTesting(std::function<void(int exitCode)> handler)
{
    programEnd() = std::move(handler);
}
