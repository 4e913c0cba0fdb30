#pragma once

#include "data/dbTypes.h"
#include "ui/ReportGrid.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TReportForm;
}

// The reports window ("報表"): a date range, a panel of report buttons and one grid. Each report
// replaces the grid's content, the caption, the title line, `kind` and the last text column, and
// enables print and export when it found rows. The grid prints and exports as it stands.
class TReportForm : public QDialog {
    Q_OBJECT

public:
    explicit TReportForm(QWidget* owner);
    ~TReportForm() override;

    // What a report sets in the window besides its rows.
    struct ReportLayout {
        QString caption;
        int kind = 0;
        int lastCol = 0;
        QList<ReportColumn> columns;
    };
    // The steps every report shares: caption, kind, title line (a null title leaves the line as it
    // was), columns with the header row only, then the rows that `rows` reads; print and export
    // follow whether there are rows; commits. When `rows` raises, the grid keeps its header row
    // only, print and export are disabled, and the error goes on to the action guard.
    void runReport(
        const ReportLayout& layout, const QString& title, const std::function<QList<QStringList>()>& rows);

    int kind = 0;
    int lastCol() const { return report->lastCol; }

public slots:
    void incomeActionExecute();
    void pbActionExecute();
    void puActionExecute();
    void puRealizeActionExecute();
    void saleActionExecute();
    void buActionExecute();
    void psReportExecute();
    void memberActionExecute();
    void pbLeftActionExecute();
    void pbExpireButtonClick();
    void noComeButtonClick();
    void printButtonClick();
    void exportButtonClick();
    void helpActionExecute();
    void closeActionExecute();
    // Opened from here by other windows' issues; their buttons stay disabled until then.
    void timeActionExecute();
    void dateBookActionExecute();
    void workReportActionExecute();
    void XiButton1Click();
    void poDetailButtonClick();
    void po_no_inButtonClick();

private:
    void setPrintable(bool on);
    dbDateTime fromMoment() const;
    dbDateTime toMoment() const;
    // "日期由 " + from date + " 至 " + to date, in the short date format.
    QString rangeTitle() const;

    std::unique_ptr<Ui::TReportForm> ui;
    ReportGrid* report; // owned by the grid
};
