#pragma once

#include "ui/DatedListFilter.h"
#include "ui/TListBaseForm.h"

#include <memory>

class TALEdit;
class TDatePicker;
class TXiButton;
namespace Ui {
class TSaleListForm;
}

// The single sales of a date range, newest first (today's at first), or, while a member number is
// typed, the sales of every member whose number contains it, whatever their date. A sale is
// changed in TSaleForm and booked again (its row's columns 4 to 10 rewritten in place) or deleted
// with the reversal of its points and its discount use; the list prints and exports. It adds no
// sales: those come from the main window.
class TSaleListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 13;
    // Above this many sales the user is asked before they are listed.
    static constexpr int askAbove = 5000;

    explicit TSaleListForm(QWidget* owner = nullptr);
    ~TSaleListForm() override;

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
    std::unique_ptr<Ui::TSaleListForm> ui;
    DatedListFilter filter;
};
