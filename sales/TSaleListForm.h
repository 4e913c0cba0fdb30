#pragma once

#include "ui/TDatedListForm.h"

// The single sales of a date range, newest first (today's at first), or, while a member number is
// typed, the sales of every member whose number contains it, whatever their date. A sale is
// changed in TSaleForm and booked again (its row's columns 4 to 10 rewritten in place) or deleted
// with the reversal of its points and its discount use; the list prints and exports. It adds no
// sales: those come from the main window.
class TSaleListForm : public TDatedListForm {
    Q_OBJECT

public:
    static constexpr int widthType = 13;

    explicit TSaleListForm(QWidget* owner = nullptr);

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
};
