#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"

#include <functional>

// The writes of a single sale: booking a new one, changing a stored one, deleting one, each with
// the member's points (markRate x price on Member.mark and Member.halfYearMark). Nothing here
// commits: the caller commits once after the call and, on an exception, rolls back (the action
// guard does), so that a sale is stored whole or not at all.

// Fills a sale as the sale window shows it (TSaleForm::readSale), replacing its discount use.
using SaleReader = std::function<void(Sale&)>;

// The invoice number proposed for a new sale: the largest stored invoiceNo + 1, never past the
// field's highest; 1 without sales.
int4 nextSaleInvoiceNo();

// Books a new sale: `read` fills a fresh record (every reference none), which is inserted; its
// member earns the points of its price at its markRate and gets visitDate = now. Returns the sale.
// A negative price ("金額錯誤.") or minutes ("分鐘/次錯誤.") raises dbException before the sale is
// written.
dbReference<Sale> bookSale(const SaleReader& read);

// Changes a stored sale to what `read` fills in: the stored sale's points are reversed, the record
// read and updated, and the changed sale's points earned. The member's visitDate stays. Raises
// dbException when the sale is no longer stored, and for a negative price or minutes as bookSale
// does.
void changeSale(dbReference<Sale> sale, const SaleReader& read);

// Deletes a sale: its member loses the sale's points, its discount use is removed (so a one-use
// discount may be used again), then the sale. The member's visitDate stays. Always true; a sale
// that is no longer stored changes nothing.
bool deleteSale(dbReference<Sale> sale);
