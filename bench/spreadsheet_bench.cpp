// Export of a grid of 10,000 rows by 10 columns (Chinese text and numbers) to .csv, .htm, .xls and
// .doc through the print preview's writer and to .xls through the list windows' workbook, and the
// import of its 10,000 rows from the .xls; beside them, a plain "soffice --headless --convert-to"
// of the same comma-separated file (LibreOffice with a profile folder of its own, as it runs
// without the program's profiles) into the same formats, and of the .xls back to comma-separated
// text. One conversion warms LibreOffice up before the first measurement.
// Run: build/bench/spreadsheet_bench
#include "platform/StringGrid.h"
#include "ui/GridExport.h"
#include "ui/TKesExcel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int rows = 10000;

// The grid, its files in every format, and a work folder.
class BenchData {
public:
    BenchData()
    {
        static const char16_t surnames[] = u"陳李張黃何林王吳劉蔡楊許鄭謝郭洪曾邱廖賴徐周葉蘇莊呂江羅高潘";
        static const char* const services[] = { "面部護理", "纖體療程", "激光脫毛", "美甲修甲", "全身按摩" };
        grid.setColCount(11);
        grid.setRowCount(rows + 1);
        grid.setColWidth(0, 1);
        const QStringList caption { "ID", "編號", "姓名", "電話", "地址", "服務", "員工", "日期", "數量",
            "單價", "金額" };
        for (int col = 0; col < 11; ++col)
            grid.setCell(col, 0, caption[col]);
        for (int row = 1; row <= rows; ++row) {
            const QString name = QString(QChar(surnames[row % 30])) + QChar(surnames[row * 7 % 30])
                + QChar(surnames[row * 13 % 30]);
            const QStringList cells { QString::number(row),
                QStringLiteral("M%1").arg(row, 5, 10, QLatin1Char('0')), name,
                QStringLiteral("9%1").arg(1000000 + row * 7919 % 9000000),
                QStringLiteral("香港九龍彌敦道%1號%2樓").arg(row % 999 + 1).arg(row % 30 + 1),
                QString::fromUtf8(services[row % 5]), name.left(2) + QStringLiteral("姐"),
                QStringLiteral("2024/%1/%2").arg(row % 12 + 1).arg(row % 28 + 1),
                QString::number(row % 9 + 1), QStringLiteral("%1.50").arg(100 + row % 900),
                QStringLiteral("%1.00").arg(1000 + row % 9000) };
            for (int col = 0; col < 11; ++col)
                grid.setCell(col, row, cells[col]);
        }
        csv = folder.filePath(QStringLiteral("grid.csv"));
        xls = folder.filePath(QStringLiteral("grid.xls"));
        if (!writeGridFile(grid, csv, ExportType::Csv, 7, nullptr)
            || !writeGridFile(grid, xls, ExportType::Xls, 7, nullptr))
            std::abort();
    }

    QString file(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    StringGrid grid;
    QString csv;
    QString xls;
};

BenchData& data()
{
    static BenchData bench;
    return bench;
}

void exportTo(benchmark::State& state, ExportType type, const char* name)
{
    const QString path = data().file(QString::fromLatin1(name));
    for (auto _ : state) {
        QString error;
        if (!writeGridFile(data().grid, path, type, 7, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}

void ExportCsv(benchmark::State& state)
{
    exportTo(state, ExportType::Csv, "out.csv");
}
void ExportHtm(benchmark::State& state)
{
    exportTo(state, ExportType::Htm, "out.htm");
}
void ExportXls(benchmark::State& state)
{
    exportTo(state, ExportType::Xls, "out.xls");
}
void ExportDoc(benchmark::State& state)
{
    exportTo(state, ExportType::Doc, "out.doc");
}

// The export of the list and report windows: every cell but the identifier's set in a new
// workbook, saved as .xls.
void ExportSheetXls(benchmark::State& state)
{
    const StringGrid& grid = data().grid;
    const QString path = data().file(QStringLiteral("sheet.xls"));
    for (auto _ : state) {
        TKesExcel sheet { QString() };
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int col = 1; col < grid.colCount(); ++col)
                sheet.setCell(col, row + 1, grid.cells(col, row));
        QString error;
        if (!sheet.save(path, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}

// Opens the workbook and reads every cell of every row, as the import does.
void ImportXls(benchmark::State& state)
{
    for (auto _ : state) {
        TKesExcel sheet(data().xls);
        int read = 0;
        for (int row = 2; !sheet.getCellText(1, row).value_or(QString()).isEmpty(); ++row, ++read)
            for (int col = 2; col <= 10; ++col)
                benchmark::DoNotOptimize(sheet.getCellText(col, row));
        if (read != rows)
            state.SkipWithError("rows missing");
    }
}

// soffice --headless --convert-to, with a profile of its own made by the warm-up.
void plainConversion(benchmark::State& state, const QString& input, const QStringList& options)
{
    const QString profile = data().file(QStringLiteral("plain-profile"));
    for (auto _ : state) {
        QTemporaryDir out;
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"),
            QStringList { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                QStringLiteral("--headless") }
                + options + QStringList { QStringLiteral("--outdir"), out.path(), input });
        if (!soffice.waitForFinished(600000) || QDir(out.path()).isEmpty())
            state.SkipWithError("soffice failed");
    }
}

void PlainSofficeCsvToHtm(benchmark::State& state)
{
    plainConversion(state, data().csv, { QStringLiteral("--convert-to"), QStringLiteral("htm") });
}
void PlainSofficeCsvToXls(benchmark::State& state)
{
    plainConversion(state, data().csv, { QStringLiteral("--convert-to"), QStringLiteral("xls") });
}
// Writer reads the comma-separated file as text: its lines become paragraphs.
void PlainSofficeCsvToDoc(benchmark::State& state)
{
    plainConversion(state, data().csv,
        { QStringLiteral("--infilter=Text (encoded):UTF8"), QStringLiteral("--convert-to"),
            QStringLiteral("doc") });
}
void PlainSofficeXlsToCsv(benchmark::State& state)
{
    plainConversion(state, data().xls, { QStringLiteral("--convert-to"), QStringLiteral("csv") });
}

void configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(ExportCsv)->Apply(configure);
BENCHMARK(ExportHtm)->Apply(configure);
BENCHMARK(PlainSofficeCsvToHtm)->Apply(configure);
BENCHMARK(ExportXls)->Apply(configure);
BENCHMARK(ExportSheetXls)->Apply(configure);
BENCHMARK(PlainSofficeCsvToXls)->Apply(configure);
BENCHMARK(ExportDoc)->Apply(configure);
BENCHMARK(PlainSofficeCsvToDoc)->Apply(configure);
BENCHMARK(ImportXls)->Apply(configure);
BENCHMARK(PlainSofficeXlsToCsv)->Apply(configure);

} // namespace

int main(int argc, char** argv)
{
    // The program's LibreOffice profiles go to a cache folder of the run's own.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "zh_HK.UTF-8");
    QApplication app(argc, argv);
    // The warm-up: making the grid's .xls makes the program's profile; the plain run makes its own.
    data();
    QTemporaryDir warmUp;
    QProcess::execute(QStringLiteral("soffice"),
        { QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(data().file(QStringLiteral("plain-profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
            QStringLiteral("--outdir"), warmUp.path(), data().csv });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
