#pragma once

#include "ui/TDatedListForm.h"

// The product sales of a date range, newest first (today's at first), or, while a member number
// is typed, every sale of the members whose number contains it, whatever its date. A sale is
// changed in TProductSaleForm and booked again (its row's date, invoice number, quantity and
// amount rewritten in place) or deleted with its stock, package and points given back; the list
// prints and exports. New sales are booked from the main window, not here.
class TProductSaleListForm : public TDatedListForm {
    Q_OBJECT

public:
    static constexpr int widthType = 12;

    explicit TProductSaleListForm(QWidget* owner = nullptr);

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
};
