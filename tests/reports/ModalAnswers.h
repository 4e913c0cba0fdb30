#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Answers the file dialogs that a window opens, in order, as a user would: each step waits for a
// new modal dialog and picks a file or cancels.
class ModalAnswers {
public:
    using Step = std::function<void(QWidget*)>;

    ~ModalAnswers()
    {
        // A dialog left open would block the next test.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    ModalAnswers& pickFile(const QString& path)
    {
        steps << [path](QWidget* w) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                // Typed into the name field and confirmed with the dialog's own button.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                if (!name || !buttons) {
                    dialog->close();
                    return;
                }
                name->setText(path);
                const QList<QAbstractButton*> all = buttons->buttons();
                for (QAbstractButton* button : all)
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        button->click();
            }
        };
        return *this;
    }
    ModalAnswers& cancel()
    {
        steps << [](QWidget* w) { w->close(); };
        return *this;
    }

    // Runs the action; the dialogs it opens get the steps.
    void run(const std::function<void()>& action)
    {
        QTimer timer;
        QPointer<QWidget> answered;
        bool answering = false;
        int ticksOnAnswered = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A dialog that stays open after its answer (or one nobody expected) is closed after
            // a few seconds, so that a broken test fails instead of hanging.
            if (modal && ((answered && modal == answered.data()) || steps.isEmpty())
                && ++ticksOnAnswered > 250) {
                ADD_FAILURE() << "a dialog stayed open";
                modal->close();
                return;
            }
            if (answering || !modal || (answered && modal == answered.data()) || steps.isEmpty())
                return;
            ticksOnAnswered = 0;
            // A step may open the next dialog from inside its click; that one waits for the next tick.
            answering = true;
            answered = modal;
            Step step = steps.takeFirst();
            step(modal);
            answering = false;
        });
        timer.start(20);
        action();
        timer.stop();
    }

    bool allUsed() const { return steps.isEmpty(); }

private:
    QList<Step> steps;
};
