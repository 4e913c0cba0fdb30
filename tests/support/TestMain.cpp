#include "platform/CjkFonts.h"
#include "platform/QtTexts.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// Every test program runs headless, in Hong Kong time and a fixed UTF-8 locale, so that dates
// and texts come out the same on every machine, with a cache folder of the test build's own.
int main(int argc, char** argv)
{
    setenv("XDG_CACHE_HOME", ORVALIS_TEST_CACHE, 1);
    setenv("TZ", "Asia/Hong_Kong", 1);
    setenv("LC_ALL", "zh_HK.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tzset();
    std::setlocale(LC_ALL, "zh_HK.UTF-8");
    QApplication app(argc, argv);
    installCjkFonts();
    installChineseQtTexts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
