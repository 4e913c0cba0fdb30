#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens files, web pages and e-mail addresses with the desktop's default program. Nothing goes
// through a shell: the address is handed over as one URL.

// Opens an existing local file. False when it does not exist or nothing could open it.
bool openLocalFile(const QString& path);
// Opens an http or https address; an address without a scheme is taken as http. Other schemes
// (file:, javascript:, ...), an address that starts with one and one without a host are refused with false.
bool openWebAddress(const QString& address);
// Starts an e-mail to the address (a mailto: URL, the address percent-encoded).
bool openEmailAddress(const QString& address);

// Tests see every URL here instead of it being opened; an empty handler restores the desktop.
void setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);
