#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QAction;

enum TColorScheme {
    csNeoDesert,
    csNeoSky,
    csNeoGrass,
    csNeoSilver,
    csNeoRose,
    csNeoSun,
    csDesert,
    csGrass,
    csSky,
    csSun,
    csRose,
    csSilver,
    csCustom
};
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBtnState { bsNormal, bsOver, bsDown };

// Where the glyph and the caption go on a button of the given size.
struct TGlyphPlacement {
    QPoint glyph;
    QPoint caption;
};

// The push button of every window: a vertical colour gradient, a bevel, a focus rectangle, a glyph
// beside, above or below the caption, and normal, hot, pressed and disabled colour sets. It clicks
// on the mouse, on Space, on Enter while focused, on its accelerator letter, on Esc when it is the
// cancel button; a click runs the bound action, then closes the dialog with ModalResult when that
// is not 0.
class TXiButton : public QAbstractButton {
    Q_OBJECT

public:
    // Indexes of the colours for SetColors and Colors: the normal six, then the same six for the
    // hot, pressed and disabled looks, then the focus rectangle.
    enum ColorIndex {
        ColorFace, ColorGrad, ColorDark, ColorLight, ColorBorder, ColorText,
        OverColorFace, OverColorGrad, OverColorDark, OverColorLight, OverColorBorder, OverColorText,
        DownColorFace, DownColorGrad, DownColorDark, DownColorLight, DownColorBorder, DownColorText,
        DisabledColorFace, DisabledColorGrad, DisabledColorDark, DisabledColorLight, DisabledColorBorder,
        DisabledColorText,
        ColorFocusRect,
        ColorCount
    };

    explicit TXiButton(QWidget* parent = nullptr);

    QColor Colors(int index) const { return colors[index]; }
    void SetColors(int index, const QColor& color);
    TColorScheme ColorScheme() const { return scheme; }
    void SetColorScheme(TColorScheme value);
    // One line per colour: "ColorFace:= $00C6ECFF;" and so on, as colours are written in layout texts.
    QStringList GetColorScheme() const;

    bool Ctl3D() const { return ctl3D; }
    void SetCtl3D(bool value);
    TButtonLayout Layout() const { return layout; }
    void SetLayout(TButtonLayout value);
    QPixmap Glyph() const { return glyph; }
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const { return numGlyphs; }
    // Values below 1 count as 1.
    void SetNumGlyphs(int value);
    int Spacing() const { return spacing; }
    void SetSpacing(int value);
    bool TransparentGlyph() const { return transparentGlyph; }
    void SetTransparentGlyph(bool value);
    bool Gradient() const { return gradient; }
    void SetGradient(bool value);
    bool HotTrack() const { return hotTrack; }
    void SetHotTrack(bool value);
    int ModalResult() const { return modalResult; }
    void SetModalResult(int value) { modalResult = value; }
    bool Cancel() const { return cancel; }
    void SetCancel(bool value);
    // Enter that no other control of the window takes clicks the default button.
    bool Default() const { return isDefault; }
    void SetDefault(bool value);

    // Binds the button to an action: caption, enabled and visible follow it; a click triggers it.
    void setAction(QAction* action);
    QAction* action() const { return boundAction; }

    TBtnState state() const { return btnState; }

    // Fills (left, top, right, bottom) line by line from colour start at the top to end at the bottom.
    static void GradientFillRect(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end);
    static TGlyphPlacement placeGlyph(TButtonLayout layout, QSize button, QSize caption, QSize glyph, int spacing,
                                      bool hasCaption);

    QSize sizeHint() const override { return {75, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setState(TBtnState value);
    void afterClick();
    void watchWindow();
    bool takesWindowKey(QKeyEvent* event) const;
    void syncWithAction();

    QColor colors[ColorCount];
    TColorScheme scheme = csCustom;
    bool ctl3D = true;
    TButtonLayout layout = blGlyphLeft;
    QPixmap glyph;
    int numGlyphs = 2;
    int spacing = 4;
    bool transparentGlyph = true;
    bool gradient = true;
    bool hotTrack = true;
    int modalResult = 0;
    bool cancel = false;
    bool isDefault = false;
    TBtnState btnState = bsNormal;
    bool held = false;
    bool focused = false;
    QPointer<QAction> boundAction;
    QPointer<QWidget> watchedWindow;
};
