#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

std::function<bool(const QUrl&)>& testOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    if (testOpener())
        return testOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

bool openLocalFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openWebAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    // "javascript:1" would otherwise be taken for a host and port.
    const QString typedScheme = QUrl(text).scheme();
    if (!typedScheme.isEmpty() && typedScheme != QLatin1String("http")
        && typedScheme != QLatin1String("https"))
        return false;
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return openUrl(url);
}

bool openEmailAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(text, QUrl::DecodedMode);
    return openUrl(url);
}

void setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener)
{
    testOpener() = std::move(opener);
}
