#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The names of the system's printers, in the system's order.
QStringList printerNames();

// The printer chosen in the program's printer settings: the one set with setCurrentPrinterName,
// else the system's default printer; empty when there is neither.
QString currentPrinterName();
// Chooses the printer by name; an empty name goes back to the system's default printer.
void setCurrentPrinterName(const QString& name);

// Sends the bytes unchanged to the CUPS printer as one raw job with the given title; true when
// the printer accepted the whole job. A job that fails half-way is cancelled.
bool printRawJob(const QString& printerName, const QByteArray& bytes, const QString& title);
