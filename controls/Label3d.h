#pragma once

#include <QColor>
#include <QLabel>

enum TTextStyle { tsNone, tsRaised, tsLightRaised, tsRecessed, tsHeavyRecessed, tsShadow };
enum TLabelStyle { lsDefault, lsWWWAddress, lsEMailAddress };
enum TBorderType { btDefault, btRecessed, btRaised };
enum TEllipsesStyle { esNone, esEnd, esPath };

// A label with raised, recessed or shadowed text at any angle, an optional border and a link mode
// in which a click opens Address as a web page or starts an e-mail to it.
class TLabel3D : public QLabel {
    Q_OBJECT

public:
    explicit TLabel3D(QWidget* parent = nullptr);

    int Escapement() const { return escapement; }
    // Brought into 0 to 360: -30 is kept as 330, 720 as 360.
    void SetEscapement(int value);
    TTextStyle TextStyle() const { return textStyle; }
    void SetTextStyle(TTextStyle value);
    TLabelStyle LabelStyle() const { return labelStyle; }
    void SetLabelStyle(TLabelStyle value) { labelStyle = value; }
    QString Address() const { return address; }
    void SetAddress(const QString& value) { address = value; }
    bool Border() const { return border; }
    void SetBorder(bool value);
    QColor BorderColor() const { return borderColor; }
    void SetBorderColor(const QColor& value);
    int BorderWidth() const { return borderWidth; }
    void SetBorderWidth(int value);
    Qt::PenStyle BorderPenStyle() const { return borderPenStyle; }
    void SetBorderStyle(Qt::PenStyle value);
    TBorderType BorderType() const { return borderType; }
    void SetBorderType(TBorderType value);
    TEllipsesStyle EllipsesStyle() const { return ellipsesStyle; }
    // A style other than esNone switches AutoSize off.
    void SetEllipsesStyle(TEllipsesStyle value);
    int Shift() const { return shift; }
    void SetShift(int value);
    void SetColorRR(const QColor& shadowColor, const QColor& highlightColor);
    bool AutoSize() const { return autoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent; }
    void SetTransparent(bool value);

    // The offset of the rotated text's starting point inside its box, and the box's size.
    struct TextPosition {
        QPoint offset;
        QSize size;
    };
    TextPosition CalcTextPos(int angle, const QString& text) const;

signals:
    void OnMouseEnter();
    void OnMouseExit();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DoDrawText(QPainter& painter, const QRect& rect);
    void drawTextAt(QPainter& painter, const QRect& rect, const QString& text, int flags, QPoint offset, const QColor& color);
    bool isLink() const { return labelStyle != lsDefault; }

    int escapement = 0;
    TTextStyle textStyle = tsRaised;
    TLabelStyle labelStyle = lsDefault;
    QString address;
    bool border = false;
    QColor borderColor{Qt::red};
    int borderWidth = 1;
    Qt::PenStyle borderPenStyle = Qt::SolidLine;
    TBorderType borderType = btDefault;
    TEllipsesStyle ellipsesStyle = esNone;
    int shift = 1;
    QColor shadowColor;
    QColor highlightColor;
    QColor linkColor{Qt::red};
    QColor savedFontColor;
    bool autoSize = true;
    bool transparent = false;
};
