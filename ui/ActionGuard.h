#pragma once

#include <functional>
#include <utility>

class QWidget;
class TALEdit;

// Every user action runs through here. An error it raises (the database's dbException or any
// other std::exception) rolls back the open transaction of mainDatabase, so that nothing
// half-done is committed by a later action, and is shown through warningBox owned by `owner`;
// the window stays as it was and usable. True when the action ran to its end. The message is the
// error's own when that is in Chinese; otherwise a Chinese line says what failed (for the
// database's errors by their cause, such as a full disk) and the technical text follows below it.
bool runAction(QWidget* owner, const std::function<void()>& action);

// `handler` wrapped in runAction, for connecting to a signal:
//   connect(searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { ... }));
template <class Handler> auto guarded(QWidget* owner, Handler handler)
{
    return [owner, handler = std::move(handler)](auto&&...) { runAction(owner, handler); };
}

// Enter in `field` runs `action` through runAction owned by `owner`; the key goes no further.
void guardedOnEnter(QWidget* owner, TALEdit* field, std::function<void()> action);
