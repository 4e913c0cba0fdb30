#pragma once

#include "ui/DatedListFilter.h"
#include "ui/TListBaseForm.h"

#include <memory>

class TALEdit;
class TDatePicker;
class TXiButton;
namespace Ui {
class TProductSaleListForm;
}

// The product sales of a date range, newest first (today's at first), or, while a member number
// is typed, every sale of the members whose number contains it, whatever its date. A sale is
// changed in TProductSaleForm and booked again (its row's date, invoice number, quantity and
// amount rewritten in place) or deleted with its stock, package and points given back; the list
// prints and exports. New sales are booked from the main window, not here.
class TProductSaleListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 12;
    // Above this many sales the user is asked before they are listed.
    static constexpr int askAbove = 5000;

    explicit TProductSaleListForm(QWidget* owner = nullptr);
    ~TProductSaleListForm() override;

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
    std::unique_ptr<Ui::TProductSaleListForm> ui;
    DatedListFilter filter;
};
