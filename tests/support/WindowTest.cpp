#include "WindowTest.h"

#include "platform/ShellOpen.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>

namespace {

const char* kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Info:
        return "infoBox";
    case DialogKind::Confirm:
        return "confirmBox";
    case DialogKind::Warning:
        return "warningBox";
    case DialogKind::AskText:
        return "askText";
    }
    return "?";
}

void closeModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

void ScriptedDialogs::info(const QString& expected) { script.append({DialogKind::Info, true, {}, expected}); }
void ScriptedDialogs::confirm(bool yes, const QString& expected) { script.append({DialogKind::Confirm, yes, {}, expected}); }
void ScriptedDialogs::warning(bool yes, const QString& expected) { script.append({DialogKind::Warning, yes, {}, expected}); }

void ScriptedDialogs::text(std::optional<QString> typed, const QString& expectedPrompt)
{
    script.append({DialogKind::AskText, typed.has_value(), typed.value_or(QString()), expectedPrompt});
}

QStringList ScriptedDialogs::said() const
{
    QStringList texts;
    for (const DialogRequest& request : asked)
        texts.append(request.text);
    return texts;
}

void ScriptedDialogs::install()
{
    setDialogResponder([this](const DialogRequest& request) { return answer(request); });
}

DialogAnswer ScriptedDialogs::answer(const DialogRequest& request)
{
    asked.append(request);
    if (script.isEmpty()) {
        ADD_FAILURE() << "unexpected " << kindName(request.kind) << ": " << request.text.toStdString();
        return {};
    }
    Step step = script.takeFirst();
    if (step.kind != request.kind) {
        ADD_FAILURE() << "expected " << kindName(step.kind) << ", got " << kindName(request.kind) << ": "
                      << request.text.toStdString();
        return {};
    }
    if (!step.expected.isEmpty()) {
        EXPECT_EQ(request.text.toStdString(), step.expected.toStdString()) << kindName(request.kind);
    }
    return {step.yes, step.text};
}

void ScriptedDialogs::finish()
{
    setDialogResponder({});
    for (const Step& step : script)
        ADD_FAILURE() << kindName(step.kind) << " was queued but never shown: " << step.expected.toStdString();
    script.clear();
}

bool ModalHandle::waitDone(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done && !deadline.hasExpired())
        QTest::qWait(5);
    return done;
}

std::shared_ptr<ModalHandle> onNextModalWidget(std::function<void(QWidget*)> drive, const char* expectedType,
                                               std::function<bool(QWidget*)> isExpected)
{
    auto handle = std::make_shared<ModalHandle>();
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    auto poll = std::make_shared<std::function<void()>>();
    // The poll holds only a weak reference to itself, so that it is freed with its last timer.
    std::weak_ptr<std::function<void()>> weakPoll = poll;
    *poll = [=]() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window == before || !window->isVisible()) {
            if (deadline->hasExpired()) {
                ADD_FAILURE() << "no modal window of type " << expectedType << " opened";
                handle->done = true;
                return;
            }
            if (auto again = weakPoll.lock())
                QTimer::singleShot(5, [again] { (*again)(); });
            return;
        }
        QPointer<QWidget> shown = window;
        // Keys and shortcuts go to the active window, as they would for a user.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));
        }
        if (!isExpected(window)) {
            ADD_FAILURE() << "the modal window is a " << window->metaObject()->className() << ", not " << expectedType;
        } else {
            drive(window);
        }
        if (shown && shown->isVisible()) {
            if (isExpected(shown))
                ADD_FAILURE() << "the modal window " << shown->metaObject()->className() << " was left open";
            closeModal(shown);
        }
        handle->done = true;
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
    return handle;
}

void WindowTest::SetUp()
{
    dialogs.install();
    setUrlOpenerForTesting([this](const QUrl& url) {
        openedUrls.append(url);
        return true;
    });
}

void WindowTest::TearDown()
{
    dialogs.finish();
    setUrlOpenerForTesting({});
    for (int guard = 0; guard < 10; ++guard) {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            break;
        ADD_FAILURE() << "a modal window was left open: " << window->metaObject()->className();
        closeModal(window);
        QApplication::processEvents();
    }
}
