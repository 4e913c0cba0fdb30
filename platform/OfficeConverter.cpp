#include "platform/OfficeConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int conversionTimeoutMs = 180000;

QString sofficePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// A profile created on first use and removed when the program ends.
const QTemporaryDir& profileFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvalis-office-XXXXXX"));
    return folder;
}

} // namespace

bool OfficeConverter::available()
{
    return !sofficePath().isEmpty();
}

QString OfficeConverter::missingMessage()
{
    return QStringLiteral("無法啟動試算表程式: 找不到 LibreOffice (soffice).");
}

QString OfficeConverter::convert(const QString& input, const QString& outputFolder, const QString& convertTo,
    const QString& inputFilter, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    const QString program = sofficePath();
    if (program.isEmpty())
        return fail(missingMessage());
    if (!profileFolder().isValid())
        return fail(QStringLiteral("無法建立 LibreOffice 設定資料夾."));
    if (!QDir().mkpath(outputFolder))
        return fail(QStringLiteral("無法建立資料夾 ") + outputFolder);

    const QDir out(outputFolder);
    const QStringList before = out.entryList(QDir::Files);

    QStringList arguments { QStringLiteral("-env:UserInstallation=")
            + QUrl::fromLocalFile(profileFolder().path()).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck") };
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    arguments << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outputFolder
              << QFileInfo(input).absoluteFilePath();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return fail(missingMessage());
    if (!process.waitForFinished(conversionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(QStringLiteral("LibreOffice 轉換逾時."));
    }
    const QString output = QString::fromUtf8(process.readAll()).trimmed();

    // soffice reports most failures on its output while still ending with status 0, so success
    // is a new file in the output folder.
    for (const QString& name : out.entryList(QDir::Files, QDir::Time)) {
        if (!before.contains(name))
            return out.filePath(name);
    }
    return fail(QStringLiteral("LibreOffice 無法轉換 ") + QFileInfo(input).fileName()
        + (output.isEmpty() ? QString() : QStringLiteral(": ") + output));
}
