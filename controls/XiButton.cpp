#include "controls/XiButton.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {

// Colours of the twelve named schemes, one row per colour index (as in TXiButton::ColorIndex) and
// one column per scheme (csNeoDesert to csSilver), written 0xBBGGRR; -1 leaves the colour as it is.
const int schemeColors[TXiButton::ColorCount][12] = {
    {0xC6ECFF, 0xFFEEDD, 0xDDF9E8, 0xF3F3F3, 0xE8E8FF, 0xF0FFFF, 0x95DDFF, 0x98EBB7, 0xFFE0C1, 0xA8FFFF, 0xC6C6FF, 0xE0E0E0}, // ColorFace
    {0x37BEFF, 0xFFB66C, 0x5EDF8E, 0xBCBCBC, 0x9595FF, 0x20D8F9, -1, -1, -1, -1, -1, -1}, // ColorGrad
    {0x009CE8, 0xFFA851, 0x24B95C, 0xA7A7A7, 0x8282FF, 0x00BBBB, 0x009CE8, 0x24B95C, 0xFFA953, 0x00BBBB, 0x8282FF, 0xAEAEAE}, // ColorDark
    {0xB9E7FF, 0xFFECD9, 0xCBF5DB, 0xF7F7F7, 0xDDDDFF, 0xF2FFFF, 0xB9E7FF, 0xCBF5DB, 0xFFECD9, 0xF2FFFF, 0xDDDDFF, 0xF7F7F7}, // ColorLight
    {0x005680, 0xB35900, 0x156F37, 0x626262, 0x00009D, 0x006464, 0x005680, 0x156F37, 0xB35900, 0x006464, 0x00009D, 0x626262}, // ColorBorder
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}, // ColorText
    {0xB3E7FF, 0xFFEBD7, 0xBFF2D2, 0xF0F0F0, 0xDFDFFF, 0xD5FCFF, 0x6FD0FF, 0x68E196, 0xFFCD9B, 0x66F3FF, 0xB0B0FF, 0xCFCFCF}, // OverColorFace
    {0x00A3F0, 0xFFA346, 0x3DD877, 0xA6A6A6, 0x7777FF, 0x05BCDC, -1, -1, -1, -1, -1, -1}, // OverColorGrad
    {0x008ED2, 0xFF9E3E, 0x23B459, 0xA2A2A2, 0x6A6AFF, 0x00A6A6, 0x008ED2, 0x23B459, 0xFFB164, 0x00A6A6, 0x6A6AFF, 0x797979}, // OverColorDark
    {0x95DAFF, 0xFFE4CA, 0xB5F0CB, 0xEEEEEE, 0xD7D7FF, 0xCCFFFF, 0x95DAFF, 0xB5F0CB, 0xFFE4CA, 0xCCFFFF, 0xD7D7FF, 0xEEEEEE}, // OverColorLight
    {0x005680, 0xB35900, 0x17793D, 0x757575, 0x00009D, 0x006464, 0x005680, 0x17793D, 0xB35900, 0x006464, 0x00009D, 0x757575}, // OverColorBorder
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}, // OverColorText
    {0x2BBAFF, 0xFFB366, 0x4EDC83, 0xCACACA, 0xA6A6FF, 0x05D1F5, 0x6FD0FF, 0x4EDC83, 0xFFC082, 0x22EEFF, 0x9F9FFF, 0xD3D3D3}, // DownColorFace
    {0x77D2FF, 0xFFCE9D, 0x80E6A6, 0xDADADA, 0xB9B9FF, 0x66F0FB, -1, -1, -1, -1, -1, -1}, // DownColorGrad
    {0x8AD9FF, 0xFFD3A8, 0x89E7AC, 0xE9E9E9, 0xCECEFF, 0x66F3FF, 0x8AD9FF, 0x89E7AC, 0xFFD3A8, 0x66F3FF, 0x8888FF, 0xE9E9E9}, // DownColorDark
    {0x0077B7, 0xFF9E3E, 0x177D3E, 0x7C7C7C, 0x5E5EFF, 0x008484, 0x0077B7, 0x177D3E, 0xFF9122, 0x008484, 0x5E5EFF, 0x7C7C7C}, // DownColorLight
    {0x0070A6, 0xB35900, 0x167439, 0x4E4E4E, 0x00009D, 0x006464, 0x0070A6, 0x167439, 0xB35900, 0x006464, 0x00009D, 0x4E4E4E}, // DownColorBorder
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}, // DownColorText
    {0x808080, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2}, // DisabledColorFace
    {0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, -1, -1, -1, -1, -1, -1}, // DisabledColorGrad
    {0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8}, // DisabledColorDark
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA}, // DisabledColorLight
    {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4}, // DisabledColorBorder
    {0x000000, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080}, // DisabledColorText
    {0x4080FF, 0xFFA953, 0x24B95C, 0xADADAD, 0x5E5EFF, 0x00BBBB, 0x4080FF, 0x00A421, 0xDC9B14, 0x008CF4, 0x5E5EFF, 0x8A8A8A}, // ColorFocusRect
};

QColor fromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

int upperHalf(int a) { return a / 2 + a % 2; }

// A colour as layout texts write it: a standard colour's name, else "$00BBGGRR".
QString colorName(const QColor& color)
{
    static const QList<QPair<int, const char*>> names = {
        {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"},  {0x008080, "clOlive"},
        {0x800000, "clNavy"},  {0x800080, "clPurple"}, {0x808000, "clTeal"},   {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"},   {0x00FF00, "clLime"},   {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
    };
    int bgr = color.red() | (color.green() << 8) | (color.blue() << 16);
    for (const auto& [value, name] : names)
        if (value == bgr)
            return QString::fromLatin1(name);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TXiButton::TXiButton(QWidget* parent)
    : QAbstractButton(parent)
{
    resize(75, 25);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    SetColorScheme(csNeoDesert);
    colors[OverColorGrad] = colors[DownColorGrad] = colors[DisabledColorGrad] = QColor(Qt::white);
    // The first connection, so the bound action runs before the dialog is closed with the result.
    connect(this, &QAbstractButton::clicked, this, &TXiButton::afterClick);
}

void TXiButton::SetColors(int index, const QColor& color)
{
    if (index < 0 || index >= ColorCount)
        return;
    colors[index] = color;
    scheme = csCustom;
    update();
}

void TXiButton::SetColorScheme(TColorScheme value)
{
    if (value != csCustom) {
        for (int index = 0; index < ColorCount; ++index)
            if (schemeColors[index][value] >= 0)
                colors[index] = fromBgr(schemeColors[index][value]);
        gradient = value <= csNeoSun;
    }
    update();
    scheme = value;
}

QStringList TXiButton::GetColorScheme() const
{
    static const char* groups[] = {"", "Over", "Down", "Disabled"};
    static const QList<QPair<const char*, int>> parts = {{"ColorFace", ColorFace},     {"ColorGrad", ColorGrad},
                                                         {"ColorLight", ColorLight},   {"ColorDark", ColorDark},
                                                         {"ColorBorder", ColorBorder}, {"ColorText", ColorText}};
    QStringList lines;
    for (int group = 0; group < 4; ++group)
        for (const auto& [name, index] : parts)
            lines.append(QStringLiteral("%1%2:= %3;")
                             .arg(QLatin1String(groups[group]), QLatin1String(name), colorName(colors[group * 6 + index])));
    lines.append(QStringLiteral("ColorFocusRect:=  %1;").arg(colorName(colors[ColorFocusRect])));
    return lines;
}

void TXiButton::SetCtl3D(bool value) { ctl3D = value; update(); }
void TXiButton::SetLayout(TButtonLayout value) { layout = value; update(); }
void TXiButton::SetGlyph(const QPixmap& value) { glyph = value.copy(); update(); }
void TXiButton::SetNumGlyphs(int value) { numGlyphs = std::max(value, 1); update(); }
void TXiButton::SetSpacing(int value) { spacing = value; update(); }
void TXiButton::SetTransparentGlyph(bool value) { transparentGlyph = value; update(); }
void TXiButton::SetGradient(bool value) { gradient = value; update(); }
void TXiButton::SetHotTrack(bool value) { hotTrack = value; update(); }

void TXiButton::SetCancel(bool value)
{
    cancel = value;
    watchWindow();
}

void TXiButton::SetDefault(bool value)
{
    isDefault = value;
    watchWindow();
}

void TXiButton::setAction(QAction* action)
{
    if (boundAction)
        disconnect(boundAction, nullptr, this, nullptr);
    boundAction = action;
    if (action)
        connect(action, &QAction::changed, this, &TXiButton::syncWithAction);
    syncWithAction();
}

void TXiButton::syncWithAction()
{
    if (!boundAction)
        return;
    setText(boundAction->text());
    setEnabled(boundAction->isEnabled());
    setVisible(boundAction->isVisible());
    setToolTip(boundAction->toolTip());
}

void TXiButton::afterClick()
{
    setState(bsNormal);
    if (boundAction)
        boundAction->trigger();
    if (modalResult == 0)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this)
                                                         && dialog->isVisible())
        dialog->done(modalResult);
}

void TXiButton::setState(TBtnState value)
{
    btnState = value;
    repaint();
}

void TXiButton::GradientFillRect(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end)
{
    int left = rect.left(), top = rect.top(), right = rect.left() + rect.width();
    int h = rect.height();
    if (h <= 0)
        return;
    for (int i = 0; i <= h; ++i) {
        double t = double(i) / h;
        auto channel = [t](int s, int e) { return int(std::nearbyint(s + (e - s) * t)); };
        QColor color(channel(start.red(), end.red()), channel(start.green(), end.green()),
                     channel(start.blue(), end.blue()));
        painter.fillRect(QRect(left, top + i, right - left, 1), color);
    }
}

TGlyphPlacement TXiButton::placeGlyph(TButtonLayout layout, QSize button, QSize caption, QSize glyph, int spacing,
                                      bool hasCaption)
{
    int tw = caption.width(), th = caption.height(), gw = glyph.width(), gh = glyph.height();
    QPoint text((button.width() - tw) / 2, (button.height() - th) / 2);
    QPoint image;
    switch (layout) {
    case blGlyphLeft:
        image = {text.x() - gw / 2, (button.height() - gh) / 2};
        text.rx() += gw / 2;
        if (hasCaption) {
            image.rx() -= upperHalf(spacing);
            text.rx() += spacing / 2;
        }
        break;
    case blGlyphRight:
        image = {text.x() + tw - gw / 2, (button.height() - gh) / 2};
        text.rx() -= gw / 2;
        if (hasCaption) {
            image.rx() += upperHalf(spacing);
            text.rx() -= spacing / 2;
        }
        break;
    case blGlyphTop:
        image = {(button.width() - gw) / 2, text.y() - upperHalf(gh)};
        text.ry() += gh / 2;
        if (hasCaption) {
            image.ry() -= upperHalf(spacing);
            text.ry() += spacing / 2;
        }
        break;
    case blGlyphBottom:
        image = {(button.width() - gw) / 2, text.y() + th - gh / 2};
        text.ry() -= gh / 2;
        if (hasCaption) {
            image.ry() += upperHalf(spacing);
            text.ry() -= spacing / 2;
        }
        break;
    }
    return {image, text};
}

void TXiButton::paintEvent(QPaintEvent*)
{
    int base = !isEnabled() ? DisabledColorFace : btnState == bsOver ? OverColorFace : btnState == bsDown ? DownColorFace : ColorFace;
    const QColor* look = colors + base;
    int w = width(), h = height();

    QPainter painter(this);
    painter.fillRect(rect(), look[ColorFace]);
    if (gradient)
        GradientFillRect(painter, rect(), look[ColorFace], look[ColorGrad]);

    painter.setFont(font());
    QString caption = text();
    QSize textSize = caption.isEmpty() ? QSize() : painter.fontMetrics().size(Qt::TextShowMnemonic, caption);
    QPoint textAt((w - textSize.width()) / 2, (h - textSize.height()) / 2);

    if (!glyph.isNull()) {
        QPixmap image = glyph.copy(0, 0, glyph.width() / numGlyphs, glyph.height());
        TGlyphPlacement place = placeGlyph(layout, size(), textSize, image.size(), spacing, !caption.isEmpty());
        textAt = place.caption;
        QPoint imageAt = place.glyph;
        if (btnState == bsDown)
            imageAt += QPoint(1, 1);
        if (transparentGlyph) {
            QColor transparent = image.toImage().pixelColor(0, 0);
            image.setMask(image.createMaskFromColor(transparent, Qt::MaskInColor));
        }
        painter.drawPixmap(imageAt, image);
    }

    if (btnState == bsDown)
        textAt += QPoint(1, 1);
    if (!caption.isEmpty()) {
        painter.setPen(look[ColorText]);
        painter.drawText(QRect(textAt, textSize), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
                         caption);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(look[ColorBorder]);
    painter.drawRect(0, 0, w - 1, h - 1);
    if (ctl3D) {
        painter.setPen(look[ColorLight]);
        painter.drawPolyline(QList<QPoint>{{1, h - 2}, {1, 1}, {w - 2, 1}});
        painter.setPen(look[ColorDark]);
        painter.drawPolyline(QList<QPoint>{{w - 2, 1}, {w - 2, h - 2}, {1, h - 2}});
    }
    if (focused) {
        painter.setPen(colors[ColorFocusRect]);
        painter.drawRect(3, 3, w - 7, h - 7);
    }
}

void TXiButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (hotTrack)
        setState(held ? bsDown : bsOver);
}

void TXiButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setState(bsNormal);
}

void TXiButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        held = true;
        if (focusPolicy() & Qt::ClickFocus)
            setFocus(Qt::MouseFocusReason);
        setState(bsDown);
    }
    QAbstractButton::mousePressEvent(event);
}

// While the button is held the pointer stays grabbed, so leaving and coming back show here.
void TXiButton::mouseMoveEvent(QMouseEvent* event)
{
    if (held) {
        TBtnState wanted = rect().contains(event->position().toPoint()) ? bsDown : bsNormal;
        if (wanted != btnState)
            setState(wanted);
    }
    QAbstractButton::mouseMoveEvent(event);
}

// The click (if any) comes first, then the look for the pointer's place.
void TXiButton::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && held) {
        held = false;
        QPoint at = event->position().toPoint();
        bool inside = at.x() > 0 && at.x() < width() && at.y() > 0 && at.y() < height();
        setState(inside && hotTrack ? bsOver : bsNormal);
    }
}

void TXiButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setState(bsDown);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TXiButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setState(bsNormal);
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void TXiButton::focusInEvent(QFocusEvent* event)
{
    focused = true;
    QAbstractButton::focusInEvent(event);
    repaint();
}

void TXiButton::focusOutEvent(QFocusEvent* event)
{
    focused = false;
    btnState = bsNormal;
    QAbstractButton::focusOutEvent(event);
    repaint();
}

void TXiButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    if (event->type() == QEvent::ParentChange)
        watchWindow();
}

void TXiButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    watchWindow();
}

// Keys that the focused control of the window left alone reach the window; the cancel and default
// buttons and the accelerator letters take theirs from there.
void TXiButton::watchWindow()
{
    QWidget* top = window();
    if (top == this || top == watchedWindow)
        return;
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    watchedWindow = top;
    top->installEventFilter(this);
}

bool TXiButton::takesWindowKey(QKeyEvent* event) const
{
    if (!isEnabled() || !isVisible())
        return false;
    bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (event->key() == Qt::Key_Escape)
        return cancel && plain;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return isDefault;
    int marker = text().indexOf(QLatin1Char('&'));
    if (marker < 0 || marker + 1 >= text().size() || event->text().isEmpty()
        || (event->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    return event->text().compare(text().mid(marker + 1, 1), Qt::CaseInsensitive) == 0;
}

bool TXiButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (takesWindowKey(key)) {
            click();
            return true;
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}
