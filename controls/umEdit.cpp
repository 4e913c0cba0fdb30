#include "controls/umEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <arpa/inet.h>

namespace {

QString withoutLeadingZeros(QString digits)
{
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

bool isTyped(const QKeyEvent* event) { return !event->text().isEmpty() && event->text()[0].isPrint(); }

} // namespace

QString DecToHex(int value)
{
    return withoutLeadingZeros(QStringLiteral("%1").arg(uint32_t(value), 8, 16, QLatin1Char('0')).toUpper());
}

QString DecToBin(int value)
{
    return withoutLeadingZeros(QStringLiteral("%1").arg(uint32_t(value), 32, 2, QLatin1Char('0')));
}

int HexToDec(const QString& text)
{
    uint32_t result = 0, weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        int digit = QStringLiteral("0123456789ABCDEF").indexOf(text[i].toUpper());
        result += weight * uint32_t(std::max(digit, 0));
        weight *= 16;
    }
    return int(result);
}

int BinToDec(const QString& text)
{
    uint32_t result = 0, weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == QLatin1Char('1'))
            result += weight;
        if (text[i] == QLatin1Char('0') || text[i] == QLatin1Char('1'))
            weight *= 2;
    }
    return int(result);
}

TumEdit::TumEdit(QWidget* parent)
    : QLineEdit(parent)
    , colorDisabled(palette().color(QPalette::Active, QPalette::Base))
{
    SetColorDisabled(colorDisabled);
}

void TumEdit::SetAlignment(Qt::Alignment value)
{
    shownAlignment = value & Qt::AlignHorizontal_Mask;
    setAlignment((focusedFlag ? Qt::AlignLeft : shownAlignment) | Qt::AlignVCenter);
}

void TumEdit::SetColorDisabled(const QColor& value)
{
    colorDisabled = value;
    QPalette colors = palette();
    colors.setColor(QPalette::Disabled, QPalette::Base, value);
    colors.setColor(QPalette::Disabled, QPalette::Window, value);
    setPalette(colors);
}

void TumEdit::SetFocused(bool value)
{
    focusedFlag = value;
    SetAlignment(shownAlignment);
}

void TumEdit::focusInEvent(QFocusEvent* event)
{
    SetFocused(true);
    QLineEdit::focusInEvent(event);
}

void TumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    SetFocused(false);
}

TumValidEdit::TumValidEdit(QWidget* parent)
    : TumEdit(parent)
{
}

void TumValidEdit::keyPressEvent(QKeyEvent* event)
{
    if (validateChars && isTyped(event) && !validChars.contains(event->text()[0])) {
        event->accept();
        return;
    }
    TumEdit::keyPressEvent(event);
}

TumNumberEdit::TumNumberEdit(QWidget* parent)
    : TumEdit(parent)
{
    SetKind(neDec);
    setText(QStringLiteral("0"));
    save();
    connect(this, &QLineEdit::textChanged, this, &TumNumberEdit::NChanged);
}

QString TumNumberEdit::inBase(int number) const
{
    switch (kind) {
    case neHex:
        return DecToHex(number);
    case neBin:
        return DecToBin(number);
    case neDec:
        break;
    }
    return QString::number(number);
}

void TumNumberEdit::SetKind(TNumberEditKind value)
{
    kind = value;
    admitted = value == neDec   ? QStringLiteral("0123456789")
               : value == neHex ? QStringLiteral("0123456789abcdefABCDEF")
                                : QStringLiteral("01");
}

void TumNumberEdit::SetMaxValue(int value)
{
    maxValue = value;
    if (value != 0 && value < this->value)
        SetValue(value);
}

void TumNumberEdit::SetValue(int v)
{
    v = std::max(v, 0);
    if (maxValue != 0 && v > maxValue)
        v = maxValue;
    value = v;
    setText(inBase(v));
}

void TumNumberEdit::save()
{
    savedText = text();
    savedCaret = cursorPosition();
}

void TumNumberEdit::restore()
{
    restoring = true;
    setText(savedText);
    setCursorPosition(savedCaret);
    deselect();
    restoring = false;
}

void TumNumberEdit::keyPressEvent(QKeyEvent* event)
{
    save();
    if (isTyped(event) && !admitted.contains(event->text()[0])) {
        event->accept();
        return;
    }
    TumEdit::keyPressEvent(event);
}

void TumNumberEdit::NChanged()
{
    if (restoring)
        return;
    QString current = text();
    if (current.isEmpty()) {
        value = 0;
        emit OnChange();
        return;
    }
    int v = 0;
    bool readable = true;
    if (kind == neHex)
        v = HexToDec(current);
    else if (kind == neBin)
        v = BinToDec(current);
    else
        v = current.toInt(&readable);
    bool accepted = readable;
    if (readable && maxValue != 0) {
        QString limit = inBase(maxValue);
        QString typed = current.toUpper();
        bool fits = typed.size() < limit.size() || (typed.size() == limit.size() && typed.toLatin1() <= limit.toLatin1());
        accepted = v >= 0 && v <= maxValue && fits;
    }
    if (accepted) {
        value = v;
        savedText = current;
    } else {
        restore();
    }
    emit OnChange();
}

TumIPMaskEdit::TumIPMaskEdit(QWidget* parent)
    : TumEdit(parent)
{
    setMaxLength(3);
    setFrame(false);
}

void TumIPMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (isTyped(event)) {
        QChar typed = event->text()[0];
        if (!typed.isDigit() || (text() + typed).toInt() > 255) {
            event->accept();
            return;
        }
    }
    TumEdit::keyPressEvent(event);
}

TumIPEdit::TumIPEdit(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < 4; ++i) {
        fields[i] = new TumIPMaskEdit(this);
        fields[i]->SetAlignment(alignment);
        fields[i]->setText(QStringLiteral("0"));
        connect(fields[i], &QLineEdit::textChanged, this, &TumIPEdit::ValueChanged);
    }
    resize(96, 21);
    placeFields();
}

void TumIPEdit::SetAlignment(Qt::Alignment value)
{
    alignment = value;
    for (TumIPMaskEdit* field : fields)
        field->SetAlignment(value);
}

void TumIPEdit::SetText(const QString& value)
{
    if (value == text)
        return;
    text = value;
    // inet_addr gives the address in network order: the first number in the lowest byte of memory.
    in_addr_t address = inet_addr(value.toLatin1().constData());
    uint32_t hostOrder = ntohl(address);
    uint32_t first = (hostOrder >> 24) & 0xFF, second = (hostOrder >> 16) & 0xFF, third = (hostOrder >> 8) & 0xFF,
             fourth = hostOrder & 0xFF;
    SetIPLong(first | (second << 8) | (third << 16) | (fourth << 24));
}

void TumIPEdit::SetIPLong(uint32_t value)
{
    if (value == ipLong)
        return;
    ipLong = value;
    for (int i = 0; i < 4; ++i)
        parts[i] = uint8_t(value >> (8 * i));
    rebuild();
}

void TumIPEdit::SetIP(int part, uint8_t value)
{
    if (part < 1 || part > 4 || parts[part - 1] == value)
        return;
    parts[part - 1] = value;
    rebuild();
}

// Text and IPLong from the four numbers.
void TumIPEdit::joinParts()
{
    text = QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
    ipLong = parts[0] | (parts[1] << 8) | (parts[2] << 16) | (uint32_t(parts[3]) << 24);
}

// Text, IPLong and the fields from the four numbers.
void TumIPEdit::rebuild()
{
    joinParts();
    updating = true;
    for (int i = 0; i < 4; ++i) {
        if (fields[i]->text() != QString::number(parts[i])) {
            fields[i]->setText(QString::number(parts[i]));
            if (fields[i]->hasFocus())
                fields[i]->end(false);
        }
    }
    updating = false;
    update();
}

void TumIPEdit::ValueChanged()
{
    if (updating)
        return;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        int number = fields[i]->text().toInt(&ok);
        if (ok)
            parts[i] = uint8_t(number);
    }
    joinParts();
    emit OnChange();
}

void TumIPEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (fields[0]->isEnabled())
        fields[0]->setFocus(event->reason());
}

void TumIPEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFields();
}

// Room for three digits.
int TumIPEdit::fieldWidth() const
{
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("666")) + 1;
}

void TumIPEdit::placeFields()
{
    int w = fieldWidth();
    for (int i = 1; i <= 4; ++i)
        fields[i - 1]->setGeometry((w + 5) * i - w - 2, 3, w, std::max(height() - 5, 1));
}

void TumIPEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor background = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
    painter.fillRect(rect(), background);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Text));
    int w = fieldWidth();
    for (int i = 1; i <= 3; ++i)
        painter.drawText(QPoint(i * (w + 5) - 1, 3 + QFontMetrics(bold).ascent()), QStringLiteral("."));
}
