#pragma once

// The fixture of every window test. It answers the shared dialogs (infoBox, confirmBox,
// warningBox, askText) from a script, keeps URLs and files from being opened on the desktop, and
// drives real modal windows.
//
//   struct MemberListTest : WindowTest {};
//   TEST_F(MemberListTest, DeleteAsksFirst) {
//       dialogs.confirm(true, "刪除會員 'A001' 嗎?");    // queue answers in the order asked
//       dialogs.info("沒有選擇資料.");                    // an infoBox is expected too
//       form->deleteAction->trigger();
//       EXPECT_EQ(dialogs.said(), QStringList({...}));     // every text shown, in order
//   }
//   Tear-down fails when an answer is left over or a dialog came that was not queued (it is
//   answered No / Cancel).
//
//   auto pad = onNextModal<TNumPadForm>([](TNumPadForm* pad) {     // when the next modal window
//       ui::pressKey(pad, Qt::Key_5);                                // shows: drive it; it must be
//       pad->saveActionExecute();                                    // closed when the lambda ends
//   });
//   form->amountLabelClick();          // opens the pad with exec()
//   EXPECT_TRUE(pad->done);
//   A window left open by the lambda is a failure and is closed, so a broken test cannot hang.
//
//   openedUrls: every file, web page or e-mail address the code asked the desktop to open.

#include "support/UiActions.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class ScriptedDialogs {
public:
    // Queue the next answer. An empty `expected` accepts any text.
    void info(const QString& expected = {});
    void confirm(bool yes, const QString& expected = {});
    void warning(bool yes, const QString& expected = {});
    // askText: the typed text, or nullopt to cancel.
    void text(std::optional<QString> typed, const QString& expectedPrompt = {});

    // The texts (and askText prompts) shown so far, in order.
    QStringList said() const;
    const QList<DialogRequest>& requests() const { return asked; }
    bool empty() const { return script.isEmpty(); }

    void install();
    // Fails for answers left over; uninstalls.
    void finish();

private:
    struct Step {
        DialogKind kind;
        bool yes;
        QString text;
        QString expected;
    };
    DialogAnswer answer(const DialogRequest& request);

    QList<Step> script;
    QList<DialogRequest> asked;
};

struct ModalHandle {
    bool done = false;
    // Spins the event loop until done or the time is up (for windows opened without exec()).
    bool waitDone(int milliseconds = 5000);
};

std::shared_ptr<ModalHandle> onNextModalWidget(
    std::function<void(QWidget*)> drive, const char* expectedType, std::function<bool(QWidget*)> isExpected);

// Runs drive on the next modal window of type W once it is shown.
template <class W> std::shared_ptr<ModalHandle> onNextModal(std::function<void(W*)> drive)
{
    return onNextModalWidget([drive](QWidget* w) { drive(dynamic_cast<W*>(w)); }, typeid(W).name(),
        [](QWidget* w) { return dynamic_cast<W*>(w) != nullptr; });
}

// The widget named `name` in a window's tree.
template <class W> W* child(const QObject* window, const char* name)
{
    W* widget = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Fails the test for any modal window other than `allowed` that opens while it lives, and closes
// it, so that an action that should do nothing (or open nothing) cannot hang the run.
class NoOtherModal {
public:
    explicit NoOtherModal(QWidget* allowed = nullptr)
    {
        QObject::connect(&timer, &QTimer::timeout, [allowed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == allowed)
                return;
            ADD_FAILURE() << "unexpected window " << modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer.start(20);
    }

private:
    QTimer timer;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDialogs dialogs;
    QList<QUrl> openedUrls;
};
