#pragma once

#include <QColor>
#include <QLineEdit>
#include <functional>

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The one-line text field of every window. While it has the focus its background is ColorOnFocus
// and its text is selected on entry; Enter moves the focus to the next field unless a key handler
// is set; line breaks never enter the text (typed, pasted or set by the program). A read-only field
// keeps its colour and sends no OnEnter or OnExit.
class TALCustomEdit : public QLineEdit {
    Q_OBJECT

public:
    // Receives the typed character; setting it to 0 swallows the key.
    using KeyPressHandler = std::function<void(QChar& key)>;
    // Receives the key code; setting it to 0 swallows the key.
    using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

    explicit TALCustomEdit(QWidget* parent = nullptr);

    QColor ColorOnFocus() const { return colorOnFocus; }
    void SetColorOnFocus(const QColor& color) { colorOnFocus = color; }
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void SetAlignment(Qt::Alignment value);
    // The background colour.
    QColor Color() const;
    void SetColor(const QColor& color);
    TEditCharCase CharCase() const { return charCase; }
    void SetCharCase(TEditCharCase value);
    // Shows every character as `mask`; a null character shows the text.
    void SetPasswordChar(QChar mask);

    void setOnKeyPress(KeyPressHandler handler) { onKeyPress = std::move(handler); }
    // Enter runs `action` and goes no further (a key handler of its own).
    void setOnEnter(std::function<void()> action);
    void setOnKeyDown(KeyDownHandler handler) { onKeyDown = std::move(handler); }

    // Hides QLineEdit::setText so that a text set by the program loses its line breaks at once.
    void setText(const QString& text);

    void PaintEdit() { emit OnPaint(); }
    void SetFocused(bool value);
    bool Focused() const { return focusedFlag; }

signals:
    void OnPaint();
    void OnEnter();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString cleaned(const QString& text) const;
    void cleanText();
    static void cleanClipboard();

    QColor colorOnFocus { 0xED, 0xF0, 0x7D };
    QColor savedColor { Qt::white };
    TEditCharCase charCase = ecNormal;
    bool focusedFlag = false;
    bool cleaning = false;
    KeyPressHandler onKeyPress;
    KeyDownHandler onKeyDown;
};

class TALEdit : public TALCustomEdit {
    Q_OBJECT

public:
    using TALCustomEdit::TALCustomEdit;
};
