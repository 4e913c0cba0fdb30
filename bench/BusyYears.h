#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>

// Ten busy years of a salon, the data that benchmarks run on: members with Chinese and English
// names, identity card numbers and telephones, their package purchases and uses, single sales,
// product sales with their items, discount and beauty-goods uses, dated over the ten years up to now.
// Made once through the database layer (a minute or so) and kept for later runs.
//
// The shop's size: $ORVALIS_BENCH_SIZE (1 by default) times ten years. At size k the newest ten
// years are record for record those of size 1 (ending when they end), and k - 1 earlier eras of ten
// years, each with members of its own who stop coming at its end, lie before them: a day, a month
// or a member's history of the newest years holds the same rows at every size.
namespace BusyYears {

constexpr int members = 50000;
constexpr int packageBuys = 150000;
constexpr int packageUses = 500000;
constexpr int sales = 300000;
constexpr int productSales = 200000;
constexpr int discountUses = 20000;
constexpr int beautyUses = 20000;

// The folder in which the data are kept: $ORVALIS_BENCH_CACHE, else /tmp/orvalis-bench.
std::string cacheFolder();

// The shop's size ($ORVALIS_BENCH_SIZE), and its members: `members` times the size.
int size();
int memberCount();

// The data folder that holds Orvalis.kes with the busy years of a size, under `cache`
// (busy-years-<size>); made when missing (or left incomplete by an interrupted run), a larger size
// after size 1, whose end it takes. The file is read by benchmarks, never changed: one that writes
// works on a copy (copyTo).
std::string dataFolderOfSize(const std::string& cache, int shopSize);
// The data folder of the chosen size().
std::string dataFolder(const std::string& cache = cacheFolder());

// Copies the database of dataFolder() into `folder` (which becomes a data folder of its own).
void copyTo(const std::string& folder);

// The member number of the n-th member (0-based) of the newest ten years, as the data hold it.
std::string memberNumber(int n);

// The object identifier of the n-th (0-based) of the `perEra` records of a kind (members,
// packageBuys, ...) of the newest ten years at the chosen size, whose earlier eras come first.
oid_t newestOid(int perEra, int n);

// The time of the newest record of a dated table: the data end on the day they were made, which a
// benchmark takes for today.
dbDateTime newestOf(KesraDatabase& db, const char* table);

// Reads once what each statement selects, so that the program and plain SQLite both run on a warm
// cache.
void readOnce(KesraDatabase& db, std::initializer_list<const char*> statements);

// Copies the database of a data set into a folder: copyTo, or PurchaseOrders::copyTo.
using CopyData = void (*)(const std::string& folder);

// A copy of the data in a temporary folder of its own, removed with it, for a benchmark to open and
// change.
class Copy {
public:
    explicit Copy(CopyData copyData = copyTo);
    std::string folder() const { return dir.path().toStdString(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};

// What a benchmark of the program runs in: Hong Kong time, Qt without a screen, and the program's
// database (mainDatabase) in the folder of a Copy of the data, closed at the end.
class Session {
public:
    Session(int& argc, char** argv, CopyData copyData = copyTo);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens mainDatabase; false, said on stderr, when it does not open.
    bool open() const;
    const Copy& data() const { return copy; }

private:
    QApplication application;
    Copy copy;
};

} // namespace BusyYears
