#pragma once

#include <QApplication>

// The hourglass for the length of a block, also when it ends by an exception; restore() ends it
// early, before a message is shown.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void restore()
    {
        if (shown)
            QApplication::restoreOverrideCursor();
        shown = false;
    }

private:
    bool shown = true;
};
