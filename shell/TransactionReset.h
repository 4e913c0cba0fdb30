#pragma once

#include "data/dbTypes.h"

class QWidget;

// Clears every transaction of the shop after asking "清除所有交易資料.": package purchases and uses,
// discount uses, single sales, product sales with their items, beauty-goods uses and purchase orders
// with their lines go, and every product is left with stock 0 and average cost 0; then it commits and
// tells "清除完成.". Members (points, last visit, package fields), the lists, appointments and settings
// stay. Only someone holding every right may do it: `rights` short of allPermissions gets
// "沒有使用這功能的權限." and nothing is asked. True when the data was cleared.
bool resetTransactionData(QWidget* owner, int4 rights);
