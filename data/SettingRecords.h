#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTable.h"

#include <QString>

// Settings, layouts and housekeeping records. Apart from POReceiptSetup (one row per printout type)
// and ColWidth (one row per grid type and column), each table holds one row (see SingleRow.h).
// Layout positions are millimetres and colours the toolkit's 32-bit RGB values (QRgb). A font field
// holds the toolkit's font description text (fontBytes/fontDescription) and a printer field the
// printer's name, so that a changed printer list never sends a printout to another printer.
// Defaults as in MemberRecords.h.

// The bytes of a font field for a font description text, and back.
dbArray<int1> fontBytes(const QString& description);
QString fontDescription(const dbArray<int1>& bytes);

struct POSReceiptSetup {
    static constexpr const char* dbTableName = "POSReceiptSetup";

    const char* chinese = kesEmptyText;
    const char* english = kesEmptyText;
    const char* foot = kesEmptyText;
    real8 pageWidth = 0;
    int2 chineseLeft = 0;
    int2 chineseTop = 0;
    int4 chineseColor = 0;
    dbArray<int1> chineseFont;
    int2 englishLeft = 0;
    int2 englishTop = 0;
    int4 englishColor = 0;
    dbArray<int1> englishFont;
    int4 footColor = 0;
    dbArray<int1> footFont;
    int4 tableColor = 0;
    dbArray<int1> tableFont;
    int2 idWidth = 0;
    int2 productWidth = 0;
    int2 quantityWidth = 0;
    int2 priceWidth = 0;
    int4 tableLeft = 0;
    int2 tableTop = 0;
    const char* title = kesEmptyText;
    int2 titleLeft = 0;
    int2 titleTop = 0;
    int4 titleColor = 0;
    dbArray<int1> titleFont;
    int2 tableHeight = 0;
    int2 footLeft = 0;
    int1 charCount = 0; // display width after which an item name wraps
    const char* printer = kesEmptyText;
    bool autoPrint = false; // replaced by autoPrintCount
    int1 dec_len = 0; // decimals of amounts program-wide
    int1 autoPrintCount = 0;
    bool a4 = false;

    static void dbDescribe(dbTableBuilder<POSReceiptSetup>& t);
};

struct POReceiptSetup {
    static constexpr const char* dbTableName = "POReceiptSetup";

    const char* chinese = kesEmptyText;
    const char* english = kesEmptyText;
    const char* address = kesEmptyText;
    const char* foot = kesEmptyText;
    real8 pageWidth = 0;
    real8 pageHeight = 0;
    int2 chineseLeft = 0;
    int2 chineseTop = 0;
    int4 chineseColor = 0;
    dbArray<int1> chineseFont;
    int2 englishLeft = 0;
    int2 englishTop = 0;
    int4 englishColor = 0;
    dbArray<int1> englishFont;
    int2 addressLeft = 0;
    int2 addressTop = 0;
    int4 addressColor = 0;
    dbArray<int1> addressFont;
    int2 footLeft = 0;
    int2 footTop = 0;
    int4 footColor = 0;
    dbArray<int1> footFont;
    int2 tableLeft = 0;
    int2 tableTop = 0;
    int4 tableColor = 0;
    dbArray<int1> tableFont;
    int1 row = 0; // items per page
    dbArray<int1> image; // JPEG bytes, empty when none
    int2 imageLeft = 0;
    int2 imageTop = 0;
    int2 titleLeft = 0;
    int2 titleTop = 0;
    int4 titleColor = 0;
    dbArray<int1> titleFont;
    const char* title = kesEmptyText;
    int2 tableHeight = 0;
    const char* printer = kesEmptyText;
    int4 type = 0; // printout type
    int2 signLeft = 0;
    int2 signTop = 0;
    int4 signColor = 0;
    dbArray<int1> signFont;
    const char* sign = kesEmptyText;

    static void dbDescribe(dbTableBuilder<POReceiptSetup>& t);
};

struct PrintSetup {
    static constexpr const char* dbTableName = "PrintSetup";

    const char* header = kesEmptyText; // file name of the head picture
    const char* footer = kesEmptyText;
    dbArray<int1> font;
    const char* printer = kesEmptyText;

    static void dbDescribe(dbTableBuilder<PrintSetup>& t);
};

struct PrintPreviewSetup {
    static constexpr const char* dbTableName = "PrintPreviewSetup";

    int1 pageSize = 0; // 0 A3, 1 A4, 2 A5, 3 A6, 4 B5, 5 C5, 6 Letter, 7 Legal, 8 custom
    real8 pageHeight = 0;
    real8 pageWidth = 0;

    static void dbDescribe(dbTableBuilder<PrintPreviewSetup>& t);
};

struct SystemConfig {
    static constexpr const char* dbTableName = "SystemConfig";

    int1 drawer = 0; // 0 none
    int1 display = 0; // 0 none

    static void dbDescribe(dbTableBuilder<SystemConfig>& t);
};

struct BackupRecord {
    static constexpr const char* dbTableName = "BackupRecord";

    dbDateTime lastBackupDate;
    bool everytime = false;
    bool everyday = true;
    int1 lastBackup = 0; // copy number of the next automatic backup
    int1 totalBackup = 7; // copies kept
    const char* path = kesEmptyText;
    const char* path2 = kesEmptyText;
    bool backupPath = false;
    bool backupPath2 = false;
    bool everyhour = false;
    int1 hour = 1;
    bool isEveryTime = false;

    static void dbDescribe(dbTableBuilder<BackupRecord>& t);
};

// The data version of the records this program writes. A release that adds a table or a column
// raises it, so that a database of an earlier version can be told by its version.
constexpr int currentDataVersion = 35;

struct AboutConfig {
    static constexpr const char* dbTableName = "AboutConfig";

    const char* regName = kesEmptyText; // the shop's name
    int2 version = 1; // data version

    static void dbDescribe(dbTableBuilder<AboutConfig>& t);
};

// A saved grid column width; see ColumnWidths.h.
struct ColWidth {
    static constexpr const char* dbTableName = "ColWidth";

    int1 type = 0; // grid type
    int1 col = 0;
    int2 width = 0;

    static void dbDescribe(dbTableBuilder<ColWidth>& t);
};

// A table of the database layer that every database has and nothing writes.
struct KesraException {
    static constexpr const char* dbTableName = "KesraException";

    dbDateTime transDate;
    int4 command = 0;
    dbArray<int1> errBuf;
    const char* errMsg = kesEmptyText;

    static void dbDescribe(dbTableBuilder<KesraException>& t);
};
