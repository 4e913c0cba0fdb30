#pragma once

#include "ui/FileDialogs.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

// Answers the save and open file dialogs (askFileName) through their test seam while it lives, in
// the order queued: a chosen path, or a cancel. A dialog beyond the queue fails the test and is
// cancelled; an answer left over fails the test when the object goes.
//
//   ScriptedFileDialogs files;
//   files.pick(folder.file("list.xls")).cancel();
//   form.exportButtonClick();            // gets list.xls
//   EXPECT_EQ(files.requests()[0].filter, "Excel File (*.xls)");
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs()
    {
        setFileDialogResponder([this](const FileDialogRequest& request) -> std::optional<QString> {
            asked.append(request);
            if (answers.isEmpty()) {
                ADD_FAILURE() << "unexpected file dialog: " << request.filter.toStdString();
                return std::nullopt;
            }
            return answers.takeFirst();
        });
    }
    ~ScriptedFileDialogs()
    {
        setFileDialogResponder({});
        EXPECT_TRUE(answers.isEmpty()) << answers.size() << " file dialog answer(s) left over";
    }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    ScriptedFileDialogs& pick(const QString& path)
    {
        answers.append(path);
        return *this;
    }
    ScriptedFileDialogs& cancel()
    {
        answers.append(std::nullopt);
        return *this;
    }

    // The dialogs asked for so far, in order.
    const QList<FileDialogRequest>& requests() const { return asked; }

private:
    QList<std::optional<QString>> answers;
    QList<FileDialogRequest> asked;
};
