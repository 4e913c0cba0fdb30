#include "sales/Sales.h"

#include "data/KesraDatabase.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/PointsRule.h"

#include <algorithm>

namespace {

// A negative price or minutes would take points away and lower the day's takings and time used.
// The sale window refuses them with these messages; one that slipped through stops the booking.
void refuseNegativeFigures(const Sale& sale)
{
    if (sale.price < 0)
        throw dbException(0, "金額錯誤.");
    if (sale.minute < 0)
        throw dbException(0, "分鐘/次錯誤.");
}

} // namespace

int4 nextSaleInvoiceNo()
{
    const dbRow largest = mainDatabase.selectRow("SELECT max(invoiceNo) FROM Sale");
    return largest.isNull(0) ? 1 : int4(std::min<int64_t>(largest.integer(0) + 1, int4Highest));
}

dbReference<Sale> bookSale(const SaleReader& read)
{
    Sale sale;
    read(sale);
    refuseNegativeFigures(sale);
    const dbReference<Sale> ref = insert(sale);
    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* member = members.at(sale.member)) {
        earnPoints(*member, sale.markRate, sale.price);
        member->visitDate = dbDateTime::current();
        members.update();
    }
    return ref;
}

void changeSale(dbReference<Sale> sale, const SaleReader& read)
{
    dbCursor<Sale> stored(dbCursorForUpdate);
    Sale* record = stored.at(sale);
    if (!record)
        throw dbException(0, "這單次消費已不存在.");
    reverseRecordPoints(*record);
    read(*record);
    refuseNegativeFigures(*record);
    stored.update();
    earnRecordPoints(*record);
}

bool deleteSale(dbReference<Sale> sale)
{
    dbCursor<Sale> stored(dbCursorForUpdate);
    const Sale* record = stored.at(sale);
    if (!record)
        return true;
    reverseRecordPoints(*record);
    dbCursor<DiscountUse> use(dbCursorForUpdate);
    if (use.at(record->discountUse))
        use.remove();
    stored.remove();
    return true;
}
