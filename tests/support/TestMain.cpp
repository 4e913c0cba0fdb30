#include "platform/CjkFonts.h"
#include "platform/QtTexts.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Built with ORVALIS_SANITIZE. GCC 12's sanitizer runtime guesses the range of a library's dynamic
// thread-local block from a header that C libraries before 2.25 put in front of it, whenever the
// block starts 16 bytes into a page; here that header is the allocator's own, and LeakSanitizer
// crashes at exit scanning the garbage range it gives (libjpeg's block, made by the JPEG plugin,
// lands there in some tests). Without the guess nothing is lost: this C library allocates the
// blocks with malloc, and the leak check reaches them through the thread's own block list.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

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
