// Start-up of the main window and member search pages over 100,000 members with 300,000 package
// purchases, in a data folder in a temporary folder.
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int memberCount = 100000;
constexpr int packagesPerMember = 3;

struct DataFolder {
    QTemporaryDir folder;

    DataFolder()
    {
        mainDatabase.rootPath = folder.path().toStdString();
        mainDatabase.open(programDatabaseName);
        AboutConfig about;
        about.version = 35;
        insert(about);
        const dbDateTime now = dbDateTime::current();
        for (int i = 0; i < memberCount; ++i) {
            std::string id = "A" + std::to_string(100000 + i) + "/24";
            std::string english = "CHAN MEMBER " + std::to_string(i);
            std::string tel = std::to_string(91000000 + i);
            Member m;
            m.id = id.c_str();
            m.english = english.c_str();
            m.chinese = "陳大文";
            m.hkid = "A123456(7)";
            m.mobile = tel.c_str();
            dbReference<Member> member = insert(m);
            for (int p = 0; p < packagesPerMember; ++p) {
                PackageBuy buy;
                buy.member = member;
                buy.priceLeft = p == 2 ? 0 : 500;
                buy.expireDate = dbDateTime(now.stamp + (i % 2 ? 86400 : -86400) * 30);
                insert(buy);
            }
        }
        mainDatabase.commit();
        mainDatabase.close();
    }
};

DataFolder& dataFolder()
{
    static DataFolder data;
    return data;
}

// A main window after its start-up; the database stays open until it is released.
std::unique_ptr<TMainForm> startedMainWindow()
{
    auto form = std::make_unique<TMainForm>();
    form->show();
    while (!mainDatabase.isOpen())
        QApplication::processEvents();
    return form;
}

void StartupToFirstSearch(benchmark::State& state)
{
    dataFolder();
    for (auto _ : state) {
        std::unique_ptr<TMainForm> form = startedMainWindow();
        benchmark::DoNotOptimize(form->grid());
        state.PauseTiming();
        form.reset();
        mainDatabase.close();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page of the member search: 0 all members from the first page, 1 all members on a page in
// the middle, 2 a telephone search (every member's three numbers are looked at).
void SearchPage(benchmark::State& state)
{
    dataFolder();
    std::unique_ptr<TMainForm> form = startedMainWindow();
    const int kind = int(state.range(0));
    if (kind == 2)
        form->tel()->setText("9105");
    for (auto _ : state) {
        form->pageOffset = kind == 1 ? memberCount / 2 : 0;
        form->searchMembers();
    }
    form.reset();
    mainDatabase.close();
}
BENCHMARK(SearchPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
