#include "platform/Printers.h"

#include <QPrinterInfo>
#include <cups/cups.h>

namespace {

QString& chosenPrinterName()
{
    static QString name;
    return name;
}

QString defaultPrinterName()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

// CUPS refuses these in a printer name; in a request they would also change the printer's address.
bool isPrinterName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\'\"?#").contains(c))
            return false;
    return true;
}

} // namespace

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString currentPrinterName()
{
    const QString& chosen = chosenPrinterName();
    return chosen.isEmpty() ? defaultPrinterName() : chosen;
}

void setCurrentPrinterName(const QString& name)
{
    chosenPrinterName() = name;
}

bool printRawJob(const QString& printerName, const QByteArray& bytes, const QString& title)
{
    if (!isPrinterName(printerName))
        return false;
    const QByteArray printer = printerName.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), jobTitle.constData(), 0, nullptr);
    if (jobId <= 0)
        return false;
    if (cupsStartDocument(
            CUPS_HTTP_DEFAULT, printer.constData(), jobId, jobTitle.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()))
        == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) == IPP_STATUS_OK;
    if (!written || !finished) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
        return false;
    }
    return true;
}
