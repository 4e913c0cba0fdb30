#pragma once

#include <QDialog>
#include <memory>

class ReportGrid;
class StringGrid;
class TDatePicker;
class TXiButton;
namespace Ui {
class TDateBookForm;
}

// The daily takings book ("收款日帳簿"): per day of the month (rows 1 to 31) the takings by payment
// method, one column each in the table's order, and the day's total, between the two pickers;
// queried again on "查詢", printed with its own heading line and exported. It writes nothing.
class TDateBookForm : public QDialog {
    Q_OBJECT

public:
    explicit TDateBookForm(QWidget* owner = nullptr);
    ~TDateBookForm() override;

    TDatePicker* fromDate() const;
    TDatePicker* toDate() const;
    StringGrid* grid() const;
    TXiButton* queryButton() const;
    TXiButton* printButton() const;
    TXiButton* exportButton() const;
    TXiButton* closeButton() const;

    // The grid's drawing, print and export; its lastCol is 0: every method column is a number.
    ReportGrid* report;

public slots:
    void queryButtonClick();
    void printButtonClick();
    void exportButtonClick();
    void closeButtonClick();

private:
    void query();

    std::unique_ptr<Ui::TDateBookForm> ui;
};
