#pragma once

#include "ui/TDatedListForm.h"

// The discount uses of a date range, newest first (today's at first), or, while a member number
// is typed, the uses of every member whose number contains it, whatever their date. A use is
// changed in TDiscountUseForm (its row is rewritten in place) or deleted after unlinking the
// purchase or sale made with it; the list prints and exports. It adds no uses.
class TDiscountUseListForm : public TDatedListForm {
    Q_OBJECT

public:
    static constexpr int widthType = 4;

    explicit TDiscountUseListForm(QWidget* owner = nullptr);

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
};
