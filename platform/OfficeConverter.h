#pragma once

#include <QString>
#include <QStringList>

// Converts files with LibreOffice run headless as a separate process. Every run uses one private
// profile folder per program run, so the user's own LibreOffice (and its open documents) is never
// involved, and nothing goes through a shell.
class OfficeConverter {
public:
    // Whether soffice is on the PATH.
    static bool available();

    // Converts input into a new file in outputFolder. convertTo is soffice's "extension:filter:options"
    // target; inputFilter (may be empty) tells how to read the input. Returns the path of the file
    // written, or an empty text with the reason in error.
    static QString convert(const QString& input, const QString& outputFolder, const QString& convertTo,
        const QString& inputFilter, QString* error);

    // The message shown when soffice cannot be found.
    static QString missingMessage();
};
