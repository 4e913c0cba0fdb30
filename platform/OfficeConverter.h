#pragma once

#include <QString>
#include <QStringList>

// Converts files with LibreOffice run headless as a separate process, never through a shell, and
// never with the user's own LibreOffice profile (nor its open documents).
//
// The private profiles live in the user's cache folder (<cache>/orvalis/lo-profile-N) and are made
// once, so that only the first conversion pays LibreOffice's first start. A profile serves one
// conversion at a time (a lock file beside it); conversions that run at once, from this program or
// another copy of it, each take a free profile, or wait for one.
class OfficeConverter {
public:
    // Whether soffice is on the PATH.
    static bool available();

    // Converts input into a new file in outputFolder. convertTo is soffice's "extension:filter:options"
    // target; inputFilter (may be empty) tells how to read the input. Returns the path of the file
    // written, or an empty text with the reason in error. A conversion that runs past the timeout is
    // ended with every LibreOffice process it started.
    static QString convert(const QString& input, const QString& outputFolder, const QString& convertTo,
        const QString& inputFilter, QString* error);

    // How long a conversion may run, and how long it may wait for a free profile (3 minutes unless set).
    static void setTimeout(int milliseconds);

    // The message shown when soffice cannot be found.
    static QString missingMessage();
};
