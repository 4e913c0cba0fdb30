#include "ui/HelpPages.h"

#include "data/KesraDatabase.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString findHelpPage(const QString& dataFolder, const QString& pagePath)
{
    if (dataFolder.isEmpty())
        return {};
    QString path = QDir(dataFolder).absolutePath();
    const QStringList parts
        = pagePath.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        QDir dir(path);
        QString found;
        if (dir.exists(part)) {
            found = part;
        } else {
            for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
        }
        if (found.isEmpty())
            return {};
        path = dir.filePath(found);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

bool openHelpPage(const QString& pagePath)
{
    QString file = findHelpPage(QString::fromStdString(mainDatabase.rootPath), pagePath);
    return !file.isEmpty() && openLocalFile(file);
}
