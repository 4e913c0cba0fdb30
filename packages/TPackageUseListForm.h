#pragma once

#include "ui/TDatedListForm.h"

// The package uses of a date range, newest first (today's at first), or, while a member number is
// typed, every use of the owners whose number contains it, whatever its date, in text order of the
// package number. A use is listed under its package's owner, with the member who used a shared
// package in "享用者". A use is changed in TPackageUseForm (its row rewritten in place) or deleted
// with its balance given back; the list prints and exports. Uses are booked from the main window.
class TPackageUseListForm : public TDatedListForm {
    Q_OBJECT

public:
    static constexpr int widthType = 9;

    explicit TPackageUseListForm(QWidget* owner = nullptr);

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
};
