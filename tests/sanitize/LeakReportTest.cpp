#include "platform/Printers.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Built and run under the sanitizers only. The test passes its assertions and leaks one block on
// purpose; the check around it (tests/sanitize/CMakeLists.txt) passes when LeakSanitizer finishes
// at exit and reports that block and nothing else.

namespace {

constexpr std::size_t plantedBytes = 4242;

[[gnu::noinline]] void plantedLeak()
{
    char* lost = new char[plantedBytes];
    lost[0] = 1;
}

// The C library allocates a library's thread-local block with malloc when a thread first uses it;
// libjpeg's is 8 bytes. The sanitizer allocator hands out blocks of one size in address order, 32
// bytes apart, each 16 bytes after the start of its slot. Taking blocks of that size until one
// ends its page makes the next one, libjpeg's, start 16 bytes into a page: where GCC 12's runtime
// mistakes it for a block with a header in front.
std::vector<std::unique_ptr<char[]>> blocksUpToAPageEnd()
{
    constexpr uintptr_t page = 4096;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(page / 32);
    do
        blocks.push_back(std::make_unique<char[]>(8));
    while (reinterpret_cast<uintptr_t>(blocks.back().get()) % page != page - 16 && blocks.size() < page / 32);
    return blocks;
}

// The calling thread's thread-local block of the loaded library, or null.
uintptr_t threadBlockOf(const char* library)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return 0;
    void* block = nullptr;
    dlinfo(handle, RTLD_DI_TLS_DATA, &block);
    dlclose(handle);
    return reinterpret_cast<uintptr_t>(block);
}

} // namespace

TEST(LeakSanitizer, ReportsAPlantedLeakBesideTheJpegPluginAndAPrinterQuery)
{
    // What the order layout does: a JPEG written, the printers listed.
    QImage black(96, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    QBuffer jpeg;
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    QImageWriter writer(&jpeg, "JPG");
    ASSERT_TRUE(writer.canWrite()) << "the JPEG plugin is loaded";
    ASSERT_EQ(threadBlockOf("libjpeg.so.62"), 0u) << "libjpeg's thread block is not made yet";
    {
        const std::vector<std::unique_ptr<char[]>> blocks = blocksUpToAPageEnd();
        ASSERT_TRUE(writer.write(black));
    }
    ASSERT_EQ(threadBlockOf("libjpeg.so.62") % 4096, 16u)
        << "libjpeg's thread block starts 16 bytes into a page";
    printerNames();
    currentPrinterName();

    plantedLeak();
}
