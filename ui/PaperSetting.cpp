#include "ui/PaperSetting.h"

#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"

std::optional<PaperSetting> loadPaperSetting()
{
    if (!mainDatabase.isOpen())
        return std::nullopt;
    dbCursor<PrintPreviewSetup> cursor(&mainDatabase);
    if (cursor.select() == 0)
        return std::nullopt;
    return PaperSetting { cursor->pageSize, cursor->pageHeight, cursor->pageWidth };
}

void storePaperSetting(const PaperSetting& setting)
{
    if (!mainDatabase.isOpen())
        return;
    dbCursor<PrintPreviewSetup> cursor(&mainDatabase, dbCursorForUpdate);
    if (cursor.select() > 0)
        cursor.remove();
    PrintPreviewSetup row;
    row.pageSize = int1(setting.pageSize);
    row.pageHeight = setting.pageHeight;
    row.pageWidth = setting.pageWidth;
    insert(row);
}
