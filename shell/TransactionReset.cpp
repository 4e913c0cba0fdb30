#include "shell/TransactionReset.h"

#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "staff/EmployeeRights.h"
#include "ui/Dialogs.h"

namespace {

template <class T> void removeAllRecords()
{
    dbCursor<T> records(dbCursorForUpdate);
    if (records.select() > 0)
        records.removeAllSelected();
}

} // namespace

bool resetTransactionData(QWidget* owner, int4 rights)
{
    // Nothing ties the clearing to one right: it takes all of them, since it erases everything sold.
    if ((rights & allPermissions) != allPermissions) {
        infoBox(QStringLiteral("沒有使用這功能的權限."), owner);
        return false;
    }
    if (!confirmBox(QStringLiteral("清除所有交易資料."), owner))
        return false;
    removeAllRecords<PackageBuy>();
    removeAllRecords<PackageUse>();
    removeAllRecords<DiscountUse>();
    removeAllRecords<Sale>();
    // A product sale's items are owned by it and go with it.
    removeAllRecords<ProductSale>();
    removeAllRecords<BeautyUse>();
    removeAllRecords<PurchaseOrder>();
    // Purchase lines exist only as lines of their orders and would be left behind by them.
    removeAllRecords<PurchaseItem>();
    dbCursor<Product> products(dbCursorForUpdate);
    if (products.select() > 0) {
        do {
            products->quantity = 0;
            products->averagePrice = 0;
            products.update();
        } while (products.gotoNext());
    }
    mainDatabase.commit();
    infoBox(QStringLiteral("清除完成."), owner);
    return true;
}
