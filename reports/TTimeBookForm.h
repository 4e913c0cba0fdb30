#pragma once

#include "data/MemberRecords.h"

#include <QDateTime>
#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class ReportGrid;
class StringGrid;
class TXiButton;
namespace Ui {
class TTimeBookForm;
}

// The time-usage report ("使用時間報表"): hours of service per day of the month (rows 1 to 31) and
// opening hour (10-11 to 21-22) over the caller's range, for every service ("所有") or one service
// category; printed landscape with its own heading line and exported. It writes nothing.
class TTimeBookForm : public QDialog {
    Q_OBJECT

public:
    explicit TTimeBookForm(QWidget* owner = nullptr);
    ~TTimeBookForm() override;

    // Fills the grid with the hours from `from` to `to`, both included, and keeps the range for a
    // change of category.
    void buildReport(const QDateTime& from, const QDateTime& to);

    QComboBox* category() const;
    QLabel* title() const;
    StringGrid* grid() const;
    TXiButton* printButton() const;
    TXiButton* exportButton() const;
    TXiButton* closeButton() const;

    QDateTime reportFrom;
    QDateTime reportTo;
    // The grid's drawing, print and export; its lastCol is 0: every hour column is a number.
    ReportGrid* report;

public slots:
    void categoryChange();
    void printButtonClick();
    void exportButtonClick();
    void closeButtonClick();

private:
    std::unique_ptr<Ui::TTimeBookForm> ui;
    std::vector<dbReference<ServiceCategory>> categories; // in the list's order after "所有"
};
