#pragma once

#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>

// The value's 32-bit pattern in upper-case hexadecimal, without leading zeros (0 gives "0").
QString DecToHex(int value);
// The value's 32-bit pattern in binary digits, without leading zeros.
QString DecToBin(int value);
// Hexadecimal digits (0-9, A-F, a-f) to a value; other characters count 0; wraps at 32 bits.
int HexToDec(const QString& text);
// Binary digits to a value, read from the right; characters other than 0 and 1 are skipped
// ("1021" gives 5); wraps at 32 bits.
int BinToDec(const QString& text);

// An edit that shows its text aligned left, right or centred while it does not have the focus (and
// left-aligned while it is edited), with its own background colour when disabled.
class TumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return shownAlignment; }
    virtual void SetAlignment(Qt::Alignment value);
    QColor ColorDisabled() const { return colorDisabled; }
    void SetColorDisabled(const QColor& value);
    bool Focused() const { return focusedFlag; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    virtual void SetFocused(bool value);

private:
    Qt::Alignment shownAlignment = Qt::AlignLeft;
    QColor colorDisabled;
    bool focusedFlag = false;
};

// Accepts only the characters of ValidChars while ValidateChars is on.
class TumValidEdit : public TumEdit {
    Q_OBJECT

public:
    explicit TumValidEdit(QWidget* parent = nullptr);

    QString ValidChars() const { return validChars; }
    void SetValidChars(const QString& value) { validChars = value; }
    bool ValidateChars() const { return validateChars; }
    void SetValidateChars(bool value) { validateChars = value; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString validChars;
    bool validateChars = true;
};

enum TNumberEditKind { neDec, neHex, neBin };

// A whole number in decimal, hexadecimal or binary digits, not below 0 and, with a MaxValue other
// than 0, not above it: a change that breaks the rules brings back the text before the key.
class TumNumberEdit : public TumEdit {
    Q_OBJECT

public:
    explicit TumNumberEdit(QWidget* parent = nullptr);

    TNumberEditKind Kind() const { return kind; }
    virtual void SetKind(TNumberEditKind value);
    int MaxValue() const { return maxValue; }
    virtual void SetMaxValue(int value);
    int Value() const { return value; }
    virtual void SetValue(int value);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString inBase(int number) const;
    void NChanged();
    void restore();
    void save();

    TNumberEditKind kind = neDec;
    QString admitted;
    int maxValue = 0;
    int value = 0;
    QString savedText;
    int savedCaret = 0;
    bool restoring = false;
};

// One number field (0 to 255) of an address edit.
class TumIPMaskEdit : public TumEdit {
    Q_OBJECT

public:
    explicit TumIPMaskEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An IPv4 address in four number fields; IPLong holds IP1 in its lowest byte.
class TumIPEdit : public QWidget {
    Q_OBJECT

public:
    explicit TumIPEdit(QWidget* parent = nullptr);

    QString Text() const { return text; }
    void SetText(const QString& value);
    uint32_t IPLong() const { return ipLong; }
    void SetIPLong(uint32_t value);
    uint8_t IP(int part) const { return parts[part - 1]; }
    // part 1 to 4: IP1 to IP4.
    void SetIP(int part, uint8_t value);
    TumIPMaskEdit* field(int part) const { return fields[part - 1]; }
    Qt::Alignment Alignment() const { return alignment; }
    void SetAlignment(Qt::Alignment value);

signals:
    void OnChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ValueChanged();
    void joinParts();
    void rebuild();
    int fieldWidth() const;
    void placeFields();

    TumIPMaskEdit* fields[4];
    uint8_t parts[4] = {0, 0, 0, 0};
    uint32_t ipLong = 0;
    QString text = QStringLiteral("0.0.0.0");
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool updating = false;
};
