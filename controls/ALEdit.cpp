/*
 * Keeps a one-line field's text clean and turns Qt's key and focus events into the field's
 * handlers and signals. Text is cleaned on two paths: setText cleans before storing, and every
 * other change reaches cleanText through textChanged. A key goes to the key-down handler first,
 * then to the key-press handler, and reaches QLineEdit only if neither swallows it. Gaining focus
 * saves the background colour that losing it restores.
 */
#include "controls/ALEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Breaks are removed without a space in their place: "ab\r\ncd" becomes "abcd".
QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

TALCustomEdit::TALCustomEdit(QWidget* parent)
    : QLineEdit(parent)
{
    SetColor(Qt::white);
    connect(this, &QLineEdit::textChanged, this, &TALCustomEdit::cleanText);
}

void TALCustomEdit::SetAlignment(Qt::Alignment value)
{
    setAlignment((value & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    update();
}

QColor TALCustomEdit::Color() const
{
    return palette().color(QPalette::Active, QPalette::Base);
}

void TALCustomEdit::setOnEnter(std::function<void()> action)
{
    // This takes the single key-press slot, so it replaces a handler set earlier with
    // setOnKeyPress, and a later one replaces it.
    setOnKeyPress([action = std::move(action)](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        action();
    });
}

void TALCustomEdit::SetColor(const QColor& color)
{
    // Both groups are set so that the colour stays when the window is no longer the active one.
    QPalette colors = palette();
    colors.setColor(QPalette::Active, QPalette::Base, color);
    colors.setColor(QPalette::Inactive, QPalette::Base, color);
    setPalette(colors);
}

void TALCustomEdit::SetCharCase(TEditCharCase value)
{
    charCase = value;
    cleanText();
}

void TALCustomEdit::SetPasswordChar(QChar mask)
{
    if (mask.isNull()) {
        setEchoMode(QLineEdit::Normal);
        setStyleSheet({});
        return;
    }
    setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask as its character code, 42 for '*'.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
}

void TALCustomEdit::setText(const QString& text)
{
    QLineEdit::setText(cleaned(text));
}

QString TALCustomEdit::cleaned(const QString& text) const
{
    QString result = withoutLineBreaks(text);
    if (charCase == ecUpperCase)
        return result.toUpper();
    if (charCase == ecLowerCase)
        return result.toLower();
    return result;
}

void TALCustomEdit::cleanText()
{
    if (cleaning)
        return;
    QString wanted = cleaned(text());
    if (wanted == text())
        return;
    // QLineEdit::setText emits textChanged again, and the flag makes that nested call return at
    // once. It also moves the cursor to the end, hence the saved position, limited to the new
    // length: 4 in "ab\r\n" becomes 2.
    cleaning = true;
    int position = std::min<int>(cursorPosition(), int(wanted.size()));
    QLineEdit::setText(wanted);
    setCursorPosition(position);
    cleaning = false;
}

void TALCustomEdit::cleanClipboard()
{
    QClipboard* clipboard = QApplication::clipboard();
    QString text = clipboard->text();
    // Written back only when a break was found, because setText replaces the clipboard's other
    // formats with plain text.
    if (!text.isEmpty() && withoutLineBreaks(text) != text)
        clipboard->setText(withoutLineBreaks(text));
}

void TALCustomEdit::SetFocused(bool value)
{
    bool changed = value != focusedFlag;
    focusedFlag = value;
    if (changed && Alignment() != Qt::AlignLeft)
        update();
}

void TALCustomEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        cleanClipboard();
    if (onKeyDown) {
        // Only a zero is looked at afterwards; any other change to the code is ignored, as
        // QLineEdit receives the original event.
        int key = event->key();
        onKeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QString typed = event->text();
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (onKeyPress
        && (enter || (typed.size() == 1 && (typed[0].isPrint() || typed[0] == QLatin1Char('\b'))))) {
        QChar key = enter ? QChar(13) : typed[0];
        onKeyPress(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
    } else if (enter) {
        event->accept();
        // With a key-down handler and no key-press handler, Enter is consumed but the focus stays.
        // Otherwise the move waits until this event has been handled, and is dropped if the field
        // is destroyed first.
        if (!onKeyDown)
            QTimer::singleShot(0, this, [this] { focusNextChild(); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TALCustomEdit::focusInEvent(QFocusEvent* event)
{
    if (isReadOnly()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    SetFocused(true);
    QLineEdit::focusInEvent(event);
    selectAll();
    // Must precede SetColor, or focusOutEvent would restore the focus colour.
    savedColor = Color();
    SetColor(colorOnFocus);
    PaintEdit();
    emit OnEnter();
}

void TALCustomEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (isReadOnly())
        return;
    SetColor(savedColor);
    SetFocused(false);
    PaintEdit();
    emit OnExit();
}

void TALCustomEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PaintEdit();
}

void TALCustomEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isReadOnly() && Alignment() == Qt::AlignRight)
        return;
    QLineEdit::mouseDoubleClickEvent(event);
}

void TALCustomEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's paste reads the clipboard, so it is cleaned before the menu offers it.
    cleanClipboard();
    QLineEdit::contextMenuEvent(event);
}
