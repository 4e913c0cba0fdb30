#include "platform/OfficeConverter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int timeoutMs = 180000;
// Profiles, and so conversions that can run at once.
constexpr int profileCount = 4;

QString sofficePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString profilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/orvalis");
}

// One of the profiles, locked for this object's life (flock, so a crashed holder frees it).
class ProfileLock {
public:
    ProfileLock() = default;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Takes the first free profile, waiting for one until the deadline.
    bool acquire(const QDeadlineTimer& deadline)
    {
        if (!QDir().mkpath(profilesFolder()))
            return false;
        for (;;) {
            for (int n = 0; n < profileCount; ++n) {
                const QByteArray path
                    = QFile::encodeName(profilesFolder() + QStringLiteral("/lo-profile-%1.lock").arg(n));
                const int lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (lockFd < 0)
                    return false;
                if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
                    fd = lockFd;
                    number = n;
                    return true;
                }
                ::close(lockFd);
            }
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
    }

    QString folder() const { return profilesFolder() + QStringLiteral("/lo-profile-%1").arg(number); }

private:
    int fd = -1;
    int number = -1;
};

// Starts soffice as the leader of a process group of its own, so that every process it starts
// (the launcher, soffice.bin) can be ended together.
void startInOwnGroup(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] { ::setsid(); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

void endGroup(QProcess& process)
{
    if (process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
}

// LibreOffice's own version file, which changes with every installed build.
QByteArray installationStamp(const QString& program)
{
    QFile versionFile(
        QFileInfo(QFileInfo(program).canonicalFilePath()).dir().filePath(QStringLiteral("versionrc")));
    return versionFile.open(QIODevice::ReadOnly) ? versionFile.readAll() : QByteArray("unknown");
}

// "7.4" of soffice's "LibreOffice 7.4.7.2 ..." line; empty when it cannot be told.
QString productVersion(const QString& program)
{
    QProcess process;
    startInOwnGroup(process, program, { QStringLiteral("--version") });
    if (!process.waitForFinished(30000)) {
        endGroup(process);
        return {};
    }
    static const QRegularExpression version(QStringLiteral("\\b(\\d+)\\.(\\d+)\\."));
    const QRegularExpressionMatch m = version.match(QString::fromUtf8(process.readAll()));
    return m.hasMatch() ? m.captured(1) + u'.' + m.captured(2) : QString();
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Makes the profile anew when it is missing or was made for another LibreOffice installation.
// LibreOffice runs graphics self-tests, seconds long, at every start until the profile records its
// version as seen, which a headless run never does: a new profile records it from the outset.
bool prepareProfile(const QString& folder, const QString& program)
{
    const QString stampPath = folder + QStringLiteral("/installation");
    const QByteArray stamp = installationStamp(program);
    QFile stored(stampPath);
    if (stored.open(QIODevice::ReadOnly) && stored.readAll() == stamp)
        return true;
    stored.close();

    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/user")))
        return false;
    const QString version = productVersion(program);
    if (!version.isEmpty()) {
        const QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                                    "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>"
            + version.toUtf8() + "</value></prop></item>\n</oor:items>\n";
        if (!writeWhole(folder + QStringLiteral("/user/registrymodifications.xcu"), settings))
            return false;
    }
    // The stamp comes last: a profile without it is made again.
    return writeWhole(stampPath, stamp);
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

void OfficeConverter::setTimeout(int milliseconds)
{
    timeoutMs = milliseconds;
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
    if (!QDir().mkpath(outputFolder))
        return fail(QStringLiteral("無法建立資料夾 ") + outputFolder);

    ProfileLock profile;
    if (!profile.acquire(QDeadlineTimer(timeoutMs)))
        return fail(QStringLiteral("LibreOffice 忙碌中, 請稍後再試."));
    if (!prepareProfile(profile.folder(), program))
        return fail(QStringLiteral("無法建立 LibreOffice 設定資料夾 ") + profile.folder());

    const QDir out(outputFolder);
    const QStringList before = out.entryList(QDir::Files);

    QStringList arguments { QStringLiteral("-env:UserInstallation=")
            + QString::fromLatin1(QUrl::fromLocalFile(profile.folder()).toEncoded()),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck") };
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    arguments << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outputFolder
              << QFileInfo(input).absoluteFilePath();

    QProcess process;
    startInOwnGroup(process, program, arguments);
    if (!process.waitForStarted())
        return fail(missingMessage());
    if (!process.waitForFinished(timeoutMs)) {
        endGroup(process);
        // LibreOffice ended halfway may leave its profile half written: it is made anew next time.
        QDir(profile.folder()).removeRecursively();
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
