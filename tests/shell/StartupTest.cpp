#include "ShellDatabase.h"

#include "data/Numbers.h"
#include "devices/PosDevices.h"
#include "shell/DataUpgrade.h"
#include "shell/Startup.h"
#include "support/ChildProcess.h"
#include "support/FileContents.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Startup : public ShellDatabase {
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        decimalPlaces = -1;
        drawerPort = displayPort = 0;
        companyName.clear();
    }

    // Prepares a data folder as an earlier run left it.
    void storeDatabase(int version, const char* shopName)
    {
        ASSERT_TRUE(mainDatabase.open(programDatabaseName));
        AboutConfig about;
        about.version = int2(version);
        about.regName = shopName;
        insert(about);
        mainDatabase.commit();
        mainDatabase.close();
    }

    // Which of the program's 36 tables the database file holds (tests may register more).
    static int programTableCount()
    {
        static const char* const names[] = { "Member", "ServiceCategory", "ServicePeriod", "Service",
            "Package", "PackageBuy", "PackageUse", "Discount", "DiscountUse", "Beauty", "BeautyUse", "Sale",
            "ProductSale", "ProductSaleItem", "Payment", "ProductCategory", "ProductUnit", "Product",
            "PurchaseOrderCategory", "PurchaseOrder", "PurchaseItem", "SupplierCategory", "Supplier",
            "Employee", "Commission", "Appointment", "Setting", "POSReceiptSetup", "POReceiptSetup",
            "PrintSetup", "PrintPreviewSetup", "SystemConfig", "BackupRecord", "AboutConfig", "ColWidth",
            "KesraException" };
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(mainDatabase.handle(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?",
            -1, &stmt, nullptr);
        int count = 0;
        for (const char* name : names) {
            sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
            count += sqlite3_step(stmt) == SQLITE_ROW;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return count;
    }
};

} // namespace

TEST_F(Startup, EmptyFolderGetsANewDatabaseAtTheCurrentVersion)
{
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_TRUE(QFile::exists(folder.file("Orvalis.kes")));
    EXPECT_EQ(programTableCount(), 36);
    std::vector<AboutConfig> about = allRecords<AboutConfig>();
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].version, currentDataVersion);
    EXPECT_EQ(countOf<Payment>(), 3);
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    EXPECT_TRUE(companyName.isEmpty());
    EXPECT_EQ(decimalPlaces, 1); // the new receipt layout's
    EXPECT_EQ(drawerPort, 0);
    EXPECT_EQ(displayPort, 0);

    // Nothing is committed by the start-up itself.
    mainDatabase.rollback();
    EXPECT_EQ(countOf<AboutConfig>(), 0);
    EXPECT_EQ(countOf<Payment>(), 0);
}

TEST_F(Startup, StoredSettingsAreLoaded)
{
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    AboutConfig about;
    about.version = 35;
    about.regName = "美麗坊";
    insert(about);
    POSReceiptSetup receipt;
    receipt.dec_len = 0;
    insert(receipt);
    SystemConfig config;
    config.drawer = 3;
    config.display = 2;
    insert(config);
    mainDatabase.commit();
    mainDatabase.close();

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(companyName, "美麗坊");
    EXPECT_EQ(decimalPlaces, 0);
    EXPECT_EQ(drawerPort, 3);
    EXPECT_EQ(displayPort, 2);
}

TEST_F(Startup, WithoutSettingRowsTheDefaultsStay)
{
    storeDatabase(35, "");
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(decimalPlaces, -1);
    EXPECT_EQ(drawerPort, 0);
    EXPECT_EQ(displayPort, 0);
}

TEST_F(Startup, DatabaseOfANewerProgramIsRefusedUntouched)
{
    storeDatabase(36, "Later");
    EXPECT_EQ(startDatabase(mainDatabase), DatabaseStart::OpenFailed);
    EXPECT_FALSE(mainDatabase.isOpen());
    EXPECT_TRUE(companyName.isEmpty());

    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 36);
    EXPECT_EQ(countOf<SystemConfig>(), 0);
}

TEST_F(Startup, UnwritableFolderIsAnOpenFailure)
{
    mainDatabase.rootPath = folder.str() + "/missing";
    EXPECT_EQ(startDatabase(mainDatabase), DatabaseStart::OpenFailed);
    EXPECT_FALSE(mainDatabase.isOpen());
}

TEST_F(Startup, SecondCopyIsRefusedWhileTheFirstStaysUsable)
{
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    mainDatabase.commit();

    const std::string root = folder.str();
    int outcome = runInChildProcess([root] {
        KesraDatabase second;
        second.rootPath = root;
        DatabaseStart result = startDatabase(second);
        return int(result) * 10 + (second.isOpen() ? 1 : 0);
    });
    EXPECT_EQ(outcome, int(DatabaseStart::InUse) * 10);

    Member member;
    member.id = "A001";
    insert(member);
    mainDatabase.commit();
    EXPECT_EQ(countOf<Member>(), 1);
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, currentDataVersion);
}

// A crash during a backup or restore leaves its temporary files in the data folder: the start-up
// removes those (its own names only), and a second copy, refused, touches none.
TEST_F(Startup, LeftoverTemporaryFilesAreRemoved)
{
    const QStringList leftovers = { ".Orvalis.kes.tmp-a1B2c3", ".Orvalis.kes.tmp-a1B2c3-wal",
        ".Orvalis0.ovb.tmp-XyZ123", ".shop.002.tmp-000000", ".Orvalis.backup-Qw3rTy",
        ".Orvalis.kes.restore-abc123", ".Orvalis.kes.restore-abc123-journal" };
    const QStringList kept = { "Orvalis0.ovb", "notes.tmp", ".Orvalis.kes.tmp-abc", "shop.ovb.tmp-abcdef",
        ".Other.backup-abcdef", ".tmp-abcdef", ".Orvalis.kes.tmp-abcdef.txt" };
    storeDatabase(35, "");
    for (const QString& name : leftovers + kept)
        writeFileBytes(folder.file(name), "left");
    auto present = [this](const QStringList& names) {
        QStringList found;
        for (const QString& name : names)
            if (QFile::exists(folder.file(name)))
                found.append(name);
        return found;
    };

    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    const std::string root = folder.str();
    EXPECT_EQ(runInChildProcess([root] {
        KesraDatabase second;
        second.rootPath = root;
        return int(startDatabase(second));
    }),
        int(DatabaseStart::InUse));
    EXPECT_EQ(present(leftovers), leftovers);
    mainDatabase.close();

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(present(leftovers), QStringList());
    EXPECT_EQ(present(kept), kept);
}
