#include "controls/Label3d.h"

#include "platform/ShellOpen.h"
#include "support/UiActions.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Label3D, EscapementIsKeptBetween0And360)
{
    const QList<QPair<int, int>> cases = {{-30, 330}, {-360, 0}, {720, 360}, {-400, 320}, {90, 90}, {361, 1}};
    for (const auto& [given, kept] : cases) {
        TLabel3D label;
        label.SetEscapement(given);
        EXPECT_EQ(label.Escapement(), kept) << given;
    }
}

TEST(Label3D, EllipsesSwitchAutoSizeOff)
{
    TLabel3D label;
    EXPECT_TRUE(label.AutoSize());
    label.SetEllipsesStyle(esEnd);
    EXPECT_FALSE(label.AutoSize());
}

TEST(Label3D, HeavyRecessedTextShowsHighlightBelowRightShadowAboveLeftAndTheFontColourOnTop)
{
    TLabel3D label;
    QFont font = label.font();
    font.setPixelSize(30);
    font.setStyleStrategy(QFont::NoAntialias);
    label.setFont(font);
    label.setText("HHH");
    label.resize(120, 50);
    QPalette colors = label.palette();
    colors.setColor(QPalette::WindowText, Qt::red);
    colors.setColor(QPalette::Window, Qt::white);
    label.setPalette(colors);
    label.SetColorRR(Qt::blue, Qt::green);
    label.SetTextStyle(tsHeavyRecessed);
    QImage image = label.grab().toImage();
    EXPECT_GT(ui::countPixels(image, Qt::red), 100);
    EXPECT_GT(ui::countPixels(image, Qt::green), 10);
    EXPECT_GT(ui::countPixels(image, Qt::blue), 10);

    label.SetTextStyle(tsNone);
    image = label.grab().toImage();
    EXPECT_GT(ui::countPixels(image, Qt::red), 0);
    EXPECT_EQ(ui::countPixels(image, Qt::green), 0) << "plain text has no highlight";
}

TEST(Label3D, ALinkOpensItsAddressAndAnEmptyAddressOnlyClicks)
{
    QList<QUrl> opened;
    setUrlOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    TLabel3D label;
    label.resize(100, 20);
    int clicks = 0;
    QObject::connect(&label, &TLabel3D::clicked, [&] { ++clicks; });
    label.SetLabelStyle(lsWWWAddress);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    label.SetAddress("www.example.com");
    QTest::mouseClick(&label, Qt::LeftButton);
    label.SetLabelStyle(lsEMailAddress);
    label.SetAddress("shop@example.com?bcc=x@y.z");
    QTest::mouseClick(&label, Qt::LeftButton);
    setUrlOpenerForTesting({});
    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "http://www.example.com");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), "mailto:shop@example.com%3Fbcc=x@y.z")
        << "the address cannot add headers";
}

} // namespace
