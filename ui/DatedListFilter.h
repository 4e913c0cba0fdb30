#pragma once

#include "data/dbQuery.h"

#include <functional>

class QAbstractButton;
class QWidget;
class TALEdit;
class TDatePicker;

// The filter of the lists of dated front-desk records (discount uses, sales): "日期由:" and "至"
// choose a range, today 00:00 to today 23:59 when the list opens; "會員編號:" takes part of a member
// number (typed letters become capitals), which replaces the range while it is not empty.
struct DatedListFilter {
    TDatePicker* fromDate = nullptr;
    TDatePicker* toDate = nullptr;
    TALEdit* member = nullptr;

    // Sets the range to today and makes "尋找" and Enter in the member number run `refresh` in the
    // action guard of `list`.
    void setUp(QWidget* list, QAbstractButton* search, const std::function<void()>& refresh) const;
    // The records whose transDate lies in the range, newest first (of one moment the last stored
    // first, as the date's index holds them); or, while a number is typed, those of every member
    // whose number contains it, whatever their date, ordered by the column `numberOrder` (stored
    // order by default; a record without a member matches no number).
    dbQuery condition(const char* numberOrder = "_oid") const;
};
