#pragma once

#include "ui/TDatedListForm.h"

// The package purchases of a date range, newest first (today's at first), or, while a member number
// is typed, every purchase of the members whose number contains it, whatever its date, in text order
// of the package number. A purchase is changed in TPackageBuyForm (its row rewritten in place, the
// date and member kept until the next search) or deleted when nothing uses it; the list prints
// (landscape) and exports. New purchases are booked from the main window, not here.
class TPackageBuyListForm : public TDatedListForm {
    Q_OBJECT

public:
    static constexpr int widthType = 7;

    explicit TPackageBuyListForm(QWidget* owner = nullptr);

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
};
