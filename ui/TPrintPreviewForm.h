#pragma once

#include "platform/PrintDocument.h"

#include <QDialog>
#include <QFont>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <memory>

class QLabel;
class StringGrid;
namespace Ui {
class TPrintPreviewForm;
}

// The shared print preview ("列印報表"). The caller builds it for one printout: optionally
// setLandscape, then printReportHeading (or printOwnHeading), the flags, printGridToPreview, then
// exec() and delete. The user pages, zooms, picks printer, paper and page range, prints or exports
// the grid with its heading.
class TPrintPreviewForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintPreviewForm(QWidget* owner);
    ~TPrintPreviewForm() override;

    void setLandscape(bool landscape);
    void printReportHeading(const QString& title, const QString& subtitle1, const QString& subtitle2);
    // A heading line of the caller's own, 14 points, centred at y 40; the grid may then run down
    // to the bottom margin.
    void printOwnHeading(const QString& text, const QFont& font);
    void printGridToPreview(int x, int y, const StringGrid& grid, int lastCol);

    const PrintDocument& document() const { return preview; }
    int currentPage() const { return current; }
    int zoom() const { return zoomPercent; }
    // Sends print jobs to a PDF file in place of the chosen printer (tests read them back).
    void setPrintOutputFile(const QString& path) { printOutputFile = path; }

    bool gridLines = false;
    bool centreCells = false;

public slots:
    void zoomInClick();
    void zoomOutClick();
    void uFirstClick();
    void uPreviousClick();
    void uNextClick();
    void uLastClick();
    void printButtonClick();
    void printCurrentButtonClick();
    void fromPageKeyPress();
    void pageSizeChange(int index);
    void pageHeightKeyPress();
    void exportButtonClick();
    void NoActionExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void fillPrinters();
    void applyStoredPaper();
    // The custom paper of the two size edits; false, with the paper as it was, when a side is no
    // number a paper can have.
    bool setCustomSizeFromEdits();
    void showPaperSize(const QPageSize& size);
    void setSizeEditsWritable(bool writable);
    void rebuild();
    void drawHeading();
    void showFromFirstPage();
    void goToPage(int page);
    bool isPageOfDocument(int page);
    void updatePagingButtons();
    void showPage();
    bool printPages(int first, int last);
    void fillExportGrid(StringGrid& grid, int& textColumns) const;

    std::unique_ptr<Ui::TPrintPreviewForm> ui;
    QString headingTitle, headingSubtitle1, headingSubtitle2;
    int lastCol = -1;
    const StringGrid* sourceGrid = nullptr;
    PrintDocument preview;
    QLabel* pageView;
    QLabel* pageCountPanel;
    QLabel* pageNumberPanel;
    int current = 1;
    int zoomPercent = 80;
    bool hasHeading = false;
    QString ownHeading;
    QFont ownHeadingFont;
    QPointF gridAt;
    QString printOutputFile;
};
