#pragma once

#include <QTemporaryDir>
#include <QString>

// A fresh, empty folder for one test, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder() { dir.setAutoRemove(true); }
    QString path() const { return dir.path(); }
    std::string str() const { return dir.path().toStdString(); }
    QString file(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};
