#pragma once

#include "ui/DatedListFilter.h"
#include "ui/TListBaseForm.h"

#include <memory>

class TALEdit;
class TDatePicker;
class TXiButton;
namespace Ui {
class TDiscountUseListForm;
}

// The discount uses of a date range, newest first (today's at first), or, while a member number
// is typed, the uses of every member whose number contains it, whatever their date. A use is
// changed in TDiscountUseForm (its row is rewritten in place) or deleted after unlinking the
// purchase or sale made with it; the list prints and exports. It adds no uses.
class TDiscountUseListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 4;

    explicit TDiscountUseListForm(QWidget* owner = nullptr);
    ~TDiscountUseListForm() override;

    TDatePicker* fromDate() const;
    TDatePicker* toDate() const;
    TALEdit* member() const;
    TXiButton* searchButton() const;

    void refreshList() override;

protected:
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TDiscountUseListForm> ui;
    DatedListFilter filter;
};
