#include "PrivateCupsServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const systemScheduler = "/usr/sbin/cupsd";

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

PrivateCupsServer::PrivateCupsServer(const QList<Queue>& queues, const QString& defaultQueue)
    : folder(QDir::tempPath() + "/orvalis-cups-XXXXXX")
{
    if (!folder.isValid()) {
        problem = "no temporary folder";
        return;
    }
    socketPath = folder.filePath("cups.sock");
    running = writeFiles(queues, defaultQueue) && start();
    if (!running)
        return;
    hadServerVariable = qEnvironmentVariableIsSet("CUPS_SERVER");
    previousServerVariable = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socketPath.toLocal8Bit());
    cupsSetServer(socketPath.toLocal8Bit().constData());
}

PrivateCupsServer::~PrivateCupsServer()
{
    if (running) {
        if (hadServerVariable)
            qputenv("CUPS_SERVER", previousServerVariable);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    if (scheduler.state() != QProcess::NotRunning) {
        scheduler.terminate();
        if (!scheduler.waitForFinished(10000)) {
            scheduler.kill();
            scheduler.waitForFinished(5000);
        }
    }
}

bool PrivateCupsServer::writeFiles(const QList<Queue>& queues, const QString& defaultQueue)
{
    const QString root = folder.path();
    // The scheduler runs its backends as the user lp, which must reach the spooled documents.
    QFile::setPermissions(root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : { "spool", "spool/tmp", "cache", "state", "log" })
        QDir(root).mkpath(sub);

    const QString files = QStringLiteral(
        "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
        "DataDir /usr/share/cups\nServerBin /usr/lib/cups\nDocumentRoot /usr/share/cups/doc-root\n"
        "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
        "Printcap %1/printcap\n")
                              .arg(root);
    const QString server
        = QStringLiteral("Listen %1\nBrowsing Off\nLogLevel info\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
              .arg(socketPath);
    QString printers;
    for (const Queue& queue : queues) {
        const QString tag = queue.name == defaultQueue ? "DefaultPrinter" : "Printer";
        printers += QStringLiteral("<%1 %2>\nState Idle\nAccepting Yes\nDeviceURI %3\n</%1>\n")
                        .arg(tag, queue.name, queue.deviceUri);
    }
    if (!writeText(folder.filePath("cups-files.conf"), files)
        || !writeText(folder.filePath("cupsd.conf"), server)
        || !writeText(folder.filePath("printers.conf"), printers)) {
        problem = "cannot write the configuration";
        return false;
    }
    return true;
}

bool PrivateCupsServer::start()
{
    if (!QFile::exists(systemScheduler)) {
        problem = QStringLiteral("%1 is missing: run scripts/setup").arg(systemScheduler);
        return false;
    }
    // A copy of the scheduler is not bound by the security profile of the installed one, which
    // only admits the system's own folders; where the copy cannot run, the installed one is used.
    const QString copy = folder.filePath("cupsd");
    const QStringList configuration { "-c", folder.filePath("cupsd.conf"), "-s",
        folder.filePath("cups-files.conf") };
    // A scheduler with a configuration fault falls back to the system's folders: check it first.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    QString program = QFile::copy(systemScheduler, copy) ? copy : QString(systemScheduler);
    check.start(program, QStringList { "-t" } + configuration);
    if (!check.waitForStarted(5000) && program == copy) {
        program = systemScheduler;
        check.start(program, QStringList { "-t" } + configuration);
    }
    if (!check.waitForFinished(10000) || check.exitStatus() != QProcess::NormalExit
        || check.exitCode() != 0) {
        problem = "the configuration is refused: " + QString::fromLocal8Bit(check.readAll());
        return false;
    }
    scheduler.setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies does not leave its scheduler behind.
    scheduler.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    scheduler.start(program, QStringList { "-f" } + configuration);
    if (!scheduler.waitForStarted(5000)) {
        problem = "the scheduler does not start: " + scheduler.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (scheduler.state() == QProcess::NotRunning) {
            problem = "the scheduler stopped: " + QString::fromLocal8Bit(scheduler.readAll());
            return false;
        }
        http_t* connection = httpConnect2(socketPath.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
            HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (connection) {
            httpClose(connection);
            return true;
        }
        QThread::msleep(50);
    }
    problem = "the scheduler does not answer";
    return false;
}

QString PrivateCupsServer::failure() const
{
    QFile log(folder.filePath("log/error_log"));
    const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    return problem + "\n" + logText;
}

QList<PrivateCupsServer::Job> PrivateCupsServer::jobs() const
{
    QList<Job> found;
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        found.append({ list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title),
            QString::fromUtf8(list[i].format) });
    cupsFreeJobs(count, list);
    return found;
}

SocketPrinter::SocketPrinter()
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0
        || listen(listener, 4) < 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return;
    port = ntohs(address.sin_port);
}

SocketPrinter::~SocketPrinter()
{
    if (listener >= 0)
        close(listener);
}

QString SocketPrinter::deviceUri() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port);
}

QByteArray SocketPrinter::receiveJob(int timeoutMs)
{
    pollfd waiting { listener, POLLIN, 0 };
    if (port == 0 || poll(&waiting, 1, timeoutMs) <= 0)
        return {};
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return {};
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        pollfd ready { connection, POLLIN, 0 };
        if (poll(&ready, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    close(connection);
    return bytes;
}
