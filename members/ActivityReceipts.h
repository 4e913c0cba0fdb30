#pragma once

#include <QString>

class ReceiptBuilder;
class StringGrid;

// The day's receipts reprinted from a member's activity, drawn from the rows as its grids show
// them (a row is the day's when its date text is `today`). Each draws the whole receipt, from
// buildReceipt to finish; memberLine (receiptMemberLine) is left out when empty.

// The day's single sales of the sale grid (columns: 2 invoice, 3 type, 6 minutes, 7 amount) with
// their total ("總金額:").
void drawDaySalesReceipt(
    ReceiptBuilder& receipt, const StringGrid& saleGrid, const QString& today, const QString& memberLine);

// The day's purchases of the purchase grid (2 package number, 3 service, 4 type, 6 minutes,
// 7 amount) with their total ("套票購買總金額:", thousands grouped).
void drawDayPackageBuysReceipt(
    ReceiptBuilder& receipt, const StringGrid& packageBuyGrid, const QString& today, const QString& memberLine);

// "套票使用": the day's uses and paid product sales of every purchase of the grid, as listed under
// it ("當日套票使用"), then the balances ("套票餘額") of the purchases that show minutes or an
// amount left (8 and 9 not both "0"), with their totals.
void drawDayPackageUsesReceipt(
    ReceiptBuilder& receipt, const StringGrid& packageBuyGrid, const QString& today, const QString& memberLine);
