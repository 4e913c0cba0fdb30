#pragma once

#include "data/dbTypes.h"

#include <QDialog>
#include <memory>

class ReportGrid;
class StringGrid;
class TDatePicker;
struct WorkReport;
namespace Ui {
class TWorkReportForm;
}

// The work report window ("工作記錄表"): for the range of its two date pickers, each employee's
// minutes and visits or amounts per service category, service and sales commissions, and product
// and package sales line by line; each button rebuilds the grid, which prints with the window's
// caption as its heading and exports to a spreadsheet. It only reads and commits after a report.
class TWorkReportForm : public QDialog {
    Q_OBJECT

public:
    explicit TWorkReportForm(QWidget* owner = nullptr);
    ~TWorkReportForm() override;

    TDatePicker* fromDate() const;
    TDatePicker* toDate() const;
    StringGrid* grid() const;
    // The last left-aligned column; later columns hold numbers, right-aligned.
    int lastCol() const;

public slots:
    void queryButtonClick();
    void priceButtonClick();
    void comissionButtonClick();
    void productSaleButtonClick();
    void productButtonClick();
    void packageButtonClick();
    void printButtonClick();
    void exportButtonClick();
    void closeButtonClick();

private:
    // Which reports decide the print and export buttons and keep columns 0 and 1 in view.
    enum class Layout { EmployeeColumns, Listing };
    void showReport(
        const QString& title, WorkReport (*make)(dbDateTime, dbDateTime), Layout layout, int lastCol);

    std::unique_ptr<Ui::TWorkReportForm> ui;
    ReportGrid* report;
};
