#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

// The four dialogs every window talks to the user with. Each is modal, owned by `owner` and gone
// when it returns.

// A message with one button ("確定"); F4, Y, Esc, N and the button close it.
void infoBox(const QString& text, QWidget* owner = nullptr);
// infoBox over the window of `box`, then the box's text selected and the box focused, for typing
// it again: how a window refuses what was typed into a box.
void refuseBox(QLineEdit* box, const QString& text);
// A yes/no question; true for Yes (F4, Y). No (Esc, N) holds the focus unless yesFirst.
bool confirmBox(const QString& text, QWidget* owner = nullptr, bool yesFirst = false);
// A large red warning; with withYes it offers "是, 確認 F4" and returns true for it.
bool warningBox(const QString& text, QWidget* owner = nullptr, bool withYes = false);
// One line of text, started with `text`; on OK the typed text (untrimmed) replaces `text` and the
// result is true. The incoming text "UpperCase" starts the field empty and in capitals. allowEmpty
// lets F4 accept an empty text (Enter never does).
bool askText(const QString& prompt, QString& text, QWidget* owner = nullptr, bool allowEmpty = false);

// A seam for tests: while a responder is installed the helpers above show nothing and take their
// answers from it.
enum class DialogKind { Info, Confirm, Warning, AskText };

struct DialogRequest {
    DialogKind kind;
    QString text; // the message, or askText's prompt
    QString initialText; // askText: the incoming text
    bool option = false; // confirmBox: yesFirst; warningBox: withYes; askText: allowEmpty
};

struct DialogAnswer {
    bool yes = false; // Yes / OK
    QString text; // askText: the typed text
};

using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
// Installs the responder; an empty one brings the real dialogs back.
void setDialogResponder(DialogResponder responder);
