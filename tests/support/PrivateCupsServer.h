#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: started in the foreground from a private folder under the
// temporary directory, listening only on a local socket in that folder, with raw queues given by
// the test. While it runs, this process's CUPS requests go to it; a system scheduler is neither
// used nor touched. It stops when the object goes.
class PrivateCupsServer {
public:
    struct Queue {
        QString name;
        QString deviceUri;
    };
    struct Job {
        int id = 0;
        QString printer;
        QString title;
        QString format;
    };

    // defaultQueue names the system default printer; empty for none.
    explicit PrivateCupsServer(const QList<Queue>& queues, const QString& defaultQueue = {});
    ~PrivateCupsServer();
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    bool isRunning() const { return running; }
    // Why it did not start, with the scheduler's log.
    QString failure() const;
    // Every job of every queue, finished or not.
    QList<Job> jobs() const;

private:
    bool writeFiles(const QList<Queue>& queues, const QString& defaultQueue);
    bool start();

    QTemporaryDir folder;
    QString socketPath;
    QProcess scheduler;
    QString problem;
    QByteArray previousServerVariable;
    bool hadServerVariable = false;
    bool running = false;
};

// A printer at a TCP port of this machine, for a queue with a socket:// device: the test reads
// what a job sent.
class SocketPrinter {
public:
    SocketPrinter();
    ~SocketPrinter();
    SocketPrinter(const SocketPrinter&) = delete;
    SocketPrinter& operator=(const SocketPrinter&) = delete;

    QString deviceUri() const;
    // The bytes of the next connection, read until the sender closes it; empty when nobody
    // connects within timeoutMs.
    QByteArray receiveJob(int timeoutMs = 30000);

private:
    int listener = -1;
    int port = 0;
};
