#include "controls/Label3d.h"

#include "platform/ShellOpen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TLabel3D::TLabel3D(QWidget* parent)
    : QLabel(parent)
    , shadowColor(palette().color(QPalette::Dark))
    , highlightColor(palette().color(QPalette::Light))
{
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
}

void TLabel3D::SetEscapement(int value)
{
    if (value == escapement)
        return;
    if (value < 0) {
        while (value < -360)
            value += 360;
        value += 360;
    }
    while (value > 360)
        value -= 360;
    escapement = value;
    update();
}

void TLabel3D::SetTextStyle(TTextStyle value)
{
    if (value != textStyle) {
        textStyle = value;
        update();
    }
}

void TLabel3D::SetBorder(bool value) { border = value; repaint(); }
void TLabel3D::SetBorderColor(const QColor& value) { borderColor = value; repaint(); }
void TLabel3D::SetBorderWidth(int value) { borderWidth = value; repaint(); }
void TLabel3D::SetBorderStyle(Qt::PenStyle value) { borderPenStyle = value; repaint(); }

void TLabel3D::SetBorderType(TBorderType value)
{
    if (value != borderType) {
        borderType = value;
        repaint();
    }
}

void TLabel3D::SetEllipsesStyle(TEllipsesStyle value)
{
    if (value == ellipsesStyle)
        return;
    ellipsesStyle = value;
    if (value != esNone)
        autoSize = false;
    update();
}

void TLabel3D::SetShift(int value)
{
    if (value != shift) {
        shift = value;
        repaint();
    }
}

void TLabel3D::SetColorRR(const QColor& shadow, const QColor& highlight)
{
    if (shadow == shadowColor && highlight == highlightColor)
        return;
    shadowColor = shadow;
    highlightColor = highlight;
    repaint();
}

void TLabel3D::SetAutoSize(bool value) { autoSize = value; update(); }
void TLabel3D::SetTransparent(bool value) { transparent = value; update(); }

TLabel3D::TextPosition TLabel3D::CalcTextPos(int angle, const QString& text) const
{
    QFontMetrics metrics(font());
    int w = metrics.horizontalAdvance(text), h = metrics.height();
    const double pi = 3.1415926535897932385;
    auto rad = [pi](double degrees) { return degrees * pi / 180; };
    double r = rad(angle);
    auto trunc = [](double x) { return int(x); };
    QPoint offset;
    if (angle <= 90)
        offset = {0, trunc(w * std::sin(r))};
    else if (angle <= 180)
        offset = {trunc(-w * std::cos(r)), trunc(h * std::cos(rad(180 - angle))) + trunc(w * std::sin(r))};
    else if (angle <= 270)
        offset = {trunc(h * std::sin(rad(angle - 180))) - trunc(w * std::cos(r)), trunc(h * std::sin(rad(270 - angle)))};
    else
        offset = {trunc(h * std::sin(rad(360 - angle))), 0};
    QSize size(trunc(std::abs(w * std::cos(r)) + std::abs(h * std::sin(r))),
               trunc(std::abs(w * std::sin(r)) + std::abs(h * std::cos(r))));
    return {offset, size};
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent)
        painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setBrush(Qt::NoBrush);
    if (border && borderWidth > 0) {
        QRect box(0, 0, width() - 1, height() - 1);
        if (borderType == btDefault) {
            painter.setPen(QPen(borderColor, borderWidth, borderPenStyle));
            painter.drawRect(box);
        } else {
            QColor topLeft = borderType == btRecessed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
            QColor bottomRight = borderType == btRecessed ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80);
            painter.setPen(QPen(topLeft, borderWidth));
            painter.drawPolyline(QList<QPoint>{box.bottomLeft(), box.topLeft(), box.topRight()});
            painter.setPen(QPen(bottomRight, borderWidth));
            painter.drawPolyline(QList<QPoint>{box.topRight(), box.bottomRight(), box.bottomLeft()});
        }
    }
    DoDrawText(painter, rect());
}

void TLabel3D::DoDrawText(QPainter& painter, const QRect& rect)
{
    QString caption = text();
    int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextExpandTabs;
    flags |= wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    if (escapement == 0)
        flags |= alignment() & Qt::AlignVertical_Mask;
    if (ellipsesStyle != esNone)
        caption = painter.fontMetrics().elidedText(caption, ellipsesStyle == esEnd ? Qt::ElideRight : Qt::ElideMiddle,
                                                   rect.width());

    if (autoSize && escapement != 0) {
        QSize box = CalcTextPos(escapement, caption).size;
        if (box != size())
            resize(box);
    }
    painter.setFont(font());
    if (textStyle != tsNone) {
        QPoint first = textStyle == tsShadow ? QPoint(shift, shift) : QPoint(1, 1);
        bool shadowFirst = textStyle == tsRaised || textStyle == tsLightRaised || textStyle == tsShadow;
        drawTextAt(painter, rect, caption, flags, first, shadowFirst ? shadowColor : highlightColor);
        if (textStyle == tsLightRaised)
            drawTextAt(painter, rect, caption, flags, QPoint(-1, -1), highlightColor);
        if (textStyle == tsHeavyRecessed)
            drawTextAt(painter, rect, caption, flags, QPoint(-1, -1), shadowColor);
    }
    QColor own = isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText);
    drawTextAt(painter, rect, caption, flags, QPoint(0, 0), own);
}

void TLabel3D::drawTextAt(QPainter& painter, const QRect& rect, const QString& text, int flags, QPoint offset,
                          const QColor& color)
{
    painter.setPen(color);
    if (escapement == 0) {
        painter.drawText(rect.translated(offset), flags, text);
        return;
    }
    TextPosition place = CalcTextPos(escapement, text);
    QPoint start = rect.topLeft() + place.offset + offset;
    if (!autoSize) {
        if (alignment() & Qt::AlignHCenter)
            start.rx() += (width() - place.size.width()) / 2;
        else if (alignment() & Qt::AlignRight)
            start.rx() += width() - place.size.width();
    }
    painter.save();
    painter.translate(start);
    painter.rotate(-escapement);
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    painter.restore();
}

void TLabel3D::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (isLink() && !address.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (labelStyle == lsWWWAddress)
            openWebAddress(address);
        else
            openEmailAddress(address);
        QApplication::restoreOverrideCursor();
        setCursor(Qt::PointingHandCursor);
    }
    emit clicked();
}

void TLabel3D::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (isLink()) {
        QPalette colors = palette();
        savedFontColor = colors.color(QPalette::WindowText);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        setCursor(Qt::PointingHandCursor);
        colors.setColor(QPalette::WindowText, linkColor);
        setPalette(colors);
    }
    emit OnMouseEnter();
}

void TLabel3D::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (isLink()) {
        unsetCursor();
        QFont plain = font();
        plain.setUnderline(false);
        setFont(plain);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, savedFontColor);
        setPalette(colors);
    }
    emit OnMouseExit();
}
