#pragma once

#include "data/KesraBuffer.h"
#include "data/SettingRecords.h"

// The receipt layout of a new POSReceiptSetup row, as the receipt layout window is designed. Its
// texts are copied into `texts`, which must outlive the record until it is written.
POSReceiptSetup designedReceiptSetup(KesraBuffer& texts);

// Inserts the designed layout as the one POSReceiptSetup row when the table has none. Nothing is
// committed: the row is stored by the caller's next commit.
void insertDefaultReceiptSetup();
