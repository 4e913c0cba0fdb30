/*
 * Checks a themed push button from its colour tables to its clicks. The first tests use a bare
 * button or static helpers and compare colours, the scheme written as text, gradient pixels, glyph
 * positions and a grabbed picture. The later ones share a fixture that puts the button and a text
 * field in a shown dialog, because focus, keys and the modal result need a window around them.
 * There, mouse and key events go in, and the button's state and a spy on its clicked signal tell
 * what came out.
 */
#include "controls/XiButton.h"

#include "support/UiActions.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The lowest byte is red and the third is blue: 0x37BEFF gives red 0xFF, green 0xBE, blue 0x37.
// Passing such a value straight to QColor would swap red and blue.
QColor bgr(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

TEST(XiButton, ConstructionAppliesNeoDesertWithWhiteGradientEndsForTheOtherLooks)
{
    TXiButton button;
    EXPECT_EQ(button.ColorScheme(), csNeoDesert);
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_TRUE(button.Gradient());
    EXPECT_TRUE(button.HotTrack());
    EXPECT_TRUE(button.Ctl3D());
    EXPECT_EQ(button.Spacing(), 4);
    EXPECT_EQ(button.NumGlyphs(), 2);
    EXPECT_EQ(button.Colors(TXiButton::ColorGrad), bgr(0x37BEFF));
    for (int index : {TXiButton::OverColorGrad, TXiButton::DownColorGrad, TXiButton::DisabledColorGrad})
        EXPECT_EQ(button.Colors(index), QColor(Qt::white));
}

struct SchemeCase {
    TColorScheme scheme;
    int index;
    int color;
};

TEST(XiButton, SchemesSetTheirColoursAndGradient)
{
    // Each of the twelve schemes appears once with one sample colour, so a new scheme needs its
    // own row here.
    const SchemeCase cases[] = {
        {csNeoDesert, TXiButton::ColorFace, 0xC6ECFF},    {csNeoSky, TXiButton::DownColorLight, 0xFF9E3E},
        {csNeoGrass, TXiButton::OverColorGrad, 0x3DD877},  {csNeoSilver, TXiButton::ColorDark, 0xA7A7A7},
        {csNeoRose, TXiButton::DisabledColorText, 0x808080}, {csNeoSun, TXiButton::DownColorDark, 0x66F3FF},
        {csDesert, TXiButton::OverColorFace, 0x6FD0FF},   {csGrass, TXiButton::ColorFocusRect, 0x00A421},
        {csSky, TXiButton::OverColorDark, 0xFFB164},      {csSun, TXiButton::DisabledColorBorder, 0xC4C4C4},
        {csRose, TXiButton::DownColorDark, 0x8888FF},     {csSilver, TXiButton::ColorFocusRect, 0x8A8A8A},
    };
    for (const SchemeCase& c : cases) {
        TXiButton button;
        button.SetColorScheme(c.scheme);
        EXPECT_EQ(button.Colors(c.index), bgr(c.color)) << "scheme " << c.scheme << " colour " << c.index;
        EXPECT_EQ(button.ColorScheme(), c.scheme);
        // Relies on the order of the enumerators: the schemes up to csNeoSun use a gradient, and
        // the plain ones must come after it.
        EXPECT_EQ(button.Gradient(), c.scheme <= csNeoSun);
    }
}

TEST(XiButton, ASingleColourMakesTheSchemeCustomAndPlainSchemesKeepGradientColours)
{
    TXiButton button;
    button.SetColorScheme(csNeoSky);
    button.SetColors(TXiButton::ColorFace, Qt::red);
    EXPECT_EQ(button.ColorScheme(), csCustom);
    // A plain scheme switches the gradient off, but its gradient colours can still be read and
    // have definite values.
    button.SetColorScheme(csDesert);
    EXPECT_FALSE(button.Gradient());
    EXPECT_EQ(button.Colors(TXiButton::ColorGrad), bgr(0xFFB66C));
    EXPECT_EQ(button.Colors(TXiButton::DownColorGrad), bgr(0xFFCE9D));
    EXPECT_EQ(button.Colors(TXiButton::ColorFace), bgr(0x95DDFF));
    // Choosing csCustom loads no colours of its own: the face colour set by csDesert stays.
    button.SetColorScheme(csCustom);
    EXPECT_EQ(button.Colors(TXiButton::ColorFace), bgr(0x95DDFF));
}

TEST(XiButton, ColourSchemeTextNamesStandardColoursAndWritesOthersInHex)
{
    TXiButton button;
    // One line for each colour, found here by position, so the order of the lines matters. The hex
    // digits run blue, green, red as in bgr().
    QStringList lines = button.GetColorScheme();
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[0], "ColorFace:= $00C6ECFF;");
    EXPECT_EQ(lines[2], "ColorLight:= $00B9E7FF;");
    EXPECT_EQ(lines[3], "ColorDark:= $00009CE8;");
    EXPECT_EQ(lines[5], "ColorText:= clBlack;");
    EXPECT_EQ(lines[7], "OverColorGrad:= clWhite;");
    EXPECT_EQ(lines[18], "DisabledColorFace:= clGray;");
    // The comparison is exact, including the two spaces after the assignment sign that only this
    // one of the checked lines has.
    EXPECT_EQ(lines[24], "ColorFocusRect:=  $004080FF;");
}

struct GradientCase {
    QRect rect;
    QList<int> reds; // red of each line from the top, start 0 and end 10
};

// Each line adds the colour difference divided by the height: 10 over 4 lines is a step of 2.5,
// giving 0, 2.5, 5 and 7.5. The end colour itself is not reached; with 2 lines the last one is 5.
TEST(XiButton, GradientFillsLineByLineFromTheRectanglesOriginRoundingHalvesToEven)
{
    const GradientCase cases[] = {
        {QRect(0, 0, 4, 4), {0, 2, 5, 8}},   // 2.5 -> 2, 7.5 -> 8
        {QRect(3, 5, 4, 2), {0, 5}},
        {QRect(2, 2, 4, 0), {}},             // height 0: nothing
    };
    for (const GradientCase& c : cases) {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TXiButton::GradientFillRect(painter, c.rect, QColor(0, 0, 0), QColor(10, 0, 0));
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        for (int i = 0; i < c.reds.size(); ++i) {
            EXPECT_EQ(image.pixelColor(c.rect.left(), c.rect.top() + i), QColor(c.reds[i], 0, 0)) << i;
            EXPECT_EQ(image.pixelColor(c.rect.right(), c.rect.top() + i), QColor(c.reds[i], 0, 0)) << i;
        }
        // A rectangle that starts at column 0 has no pixel to its left to look at.
        if (c.rect.left() > 0) {
            EXPECT_EQ(image.pixelColor(c.rect.left() - 1, c.rect.top()), QColor(Qt::white));
        }
        // QRect::right() is left + width - 1, so left + width is the first column outside the
        // fill.
        EXPECT_EQ(image.pixelColor(c.rect.left() + c.rect.width(), c.rect.top()), QColor(Qt::white));
        if (c.reds.isEmpty()) {
            EXPECT_EQ(image.pixelColor(c.rect.topLeft()), QColor(Qt::white));
        }
    }
}

struct PlacementCase {
    TButtonLayout layout;
    bool caption;
    QPoint glyph, text;
};

TEST(XiButton, GlyphAndCaptionPlacementFollowTheLayout)
{
    // Button 75 x 25, caption 40 x 15 (at 17, 5 alone), glyph 16 x 16, spacing 5.
    const PlacementCase cases[] = {
        {blGlyphLeft, true, {6, 4}, {27, 5}},
        {blGlyphRight, true, {52, 4}, {7, 5}},
        {blGlyphTop, true, {29, -6}, {17, 15}},
        {blGlyphBottom, true, {29, 15}, {17, -5}},
        {blGlyphLeft, false, {29, 4}, {45, 12}}, // no caption: centred, no spacing
    };
    for (const PlacementCase& c : cases) {
        QSize caption = c.caption ? QSize(40, 15) : QSize(0, 0);
        TGlyphPlacement place = TXiButton::placeGlyph(c.layout, {75, 25}, caption, {16, 16}, 5, c.caption);
        EXPECT_EQ(place.glyph, c.glyph) << "layout " << c.layout;
        EXPECT_EQ(place.caption, c.text) << "layout " << c.layout;
    }
}

TEST(XiButton, OnlyTheFirstImageOfTheGlyphStripIsDrawn)
{
    // A button expects two glyphs by default, so this strip counts as two images of 16 x 16. The
    // red square lies in the first, the blue one in the second.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::white); // top-left pixel: the transparent colour
    QPainter painter(&strip);
    painter.fillRect(2, 2, 12, 12, Qt::red);
    painter.fillRect(18, 2, 12, 12, Qt::blue);
    painter.end();
    TXiButton button;
    button.SetGlyph(QPixmap::fromImage(strip));
    QImage shown = button.grab().toImage();
    // The full 12 x 12 square, so the glyph is neither clipped nor scaled.
    EXPECT_EQ(ui::countPixels(shown, Qt::red), 144);
    EXPECT_EQ(ui::countPixels(shown, Qt::blue), 0);
    EXPECT_EQ(ui::countPixels(shown, Qt::white), 0) << "the glyph's background is transparent";
}

// The dialog owns the field and the button and deletes them. It is declared first because the
// later members are built from it, and the spy comes after the button it listens to.
struct ButtonWindow : ::testing::Test {
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    TXiButton* button = new TXiButton(&dialog);
    QSignalSpy clicks{button, &QAbstractButton::clicked};

    void SetUp() override
    {
        dialog.resize(200, 100);
        field->setGeometry(10, 10, 100, 22);
        button->setGeometry(10, 50, 75, 25);
        button->setText("確定 F4 (&O)");
        ui::showWindow(&dialog);
    }
};

TEST_F(ButtonWindow, PressingAndReleasingOutsideGivesNoClick)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->state(), bsDown);
    // Built by hand so that the event says the left button is still held. At x = 150 the pointer
    // is well outside the 75 wide button.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 10), button->mapToGlobal(QPointF(150, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(button->state(), bsNormal);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(button->state(), bsNormal);
    EXPECT_EQ(clicks.size(), 0);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.size(), 1);
    // After a click inside, the state ends as bsOver rather than bsNormal, unlike the release
    // outside.
    EXPECT_EQ(button->state(), bsOver);
    EXPECT_TRUE(button->hasFocus());
}

TEST_F(ButtonWindow, SpaceShowsThePressedLookAndClicksOnceOnRelease)
{
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(button->state(), bsDown);
    EXPECT_EQ(clicks.size(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(button->state(), bsNormal);
    EXPECT_EQ(clicks.size(), 1);
    ui::pressKey(button, Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(ButtonWindow, EscClicksTheCancelButtonAndTheAcceleratorLetterClicksWhenNoFieldTakesIt)
{
    // The focus stays in the field, so Esc has to find its way to the cancel button from another
    // widget.
    field->setFocus();
    button->SetCancel(true);
    ui::pressKey(field, Qt::Key_Escape);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(dialog.isVisible()) << "the button took Esc, not the dialog";

    ui::pressKey(field, Qt::Key_O);
    EXPECT_EQ(clicks.size(), 1) << "a field takes the letter";
    EXPECT_EQ(field->text(), "o");
    // The same letter now clicks, since the focused widget takes no text.
    button->setFocus();
    ui::pressKey(button, Qt::Key_O);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(ButtonWindow, AClickRunsTheBoundActionThenClosesTheDialogWithTheModalResult)
{
    QAction action("儲存 F4", &dialog);
    bool visibleDuringAction = false;
    // Records whether the dialog is still open when the action runs, which proves the action comes
    // before the closing.
    QObject::connect(&action, &QAction::triggered, &dialog, [&] { visibleDuringAction = dialog.isVisible(); });
    button->setAction(&action);
    EXPECT_EQ(button->text(), "儲存 F4");
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action.setEnabled(true);

    button->SetModalResult(7);
    // exec() blocks until the dialog closes, so the click is queued first and runs inside its
    // event loop.
    QTimer::singleShot(0, button, [this] { button->click(); });
    EXPECT_EQ(dialog.exec(), 7);
    EXPECT_TRUE(visibleDuringAction);
}

} // namespace
