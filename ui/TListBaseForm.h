#pragma once

#include "data/KesraCursor.h"
#include "data/dbDatabase.h"
#include "data/dbQuery.h"
#include "platform/StringGrid.h"
#include "ui/SpreadsheetTransfer.h"

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

class QAbstractButton;
class QAction;
class QLabel;

// The base of every list window: a grid of records with the standard actions (add, change,
// delete, export, import, print, help, close), used either as the list a user maintains or, with
// its action panel hidden by the caller, as a picker from which another window chooses a record.
//
// Modes. List mode while `actionPanel` is visible; picker mode when the caller hid it before
// showing the window. In picker mode add, change, delete, export, import and print do nothing,
// by key or otherwise; filters and paging work; a click or double click on a data cell, or Enter
// in the grid, closes the window with mrOk while a data row is selected (a list may pick on a
// double click and Enter only; in a list that marks several rows a click with Ctrl or Shift only
// marks); Esc closes with mrCancel. The caller then reads chosenId().
// In list mode a click only selects; a double click on a data cell or Enter runs updateAction.
//
// Grid. Column 0 holds each record's object identifier as decimal text and is hidden (width 1);
// row 0 holds the captions. The chosen record is the top row of the selection; an action that
// needs one says "沒有選擇資料." when that is the caption row.
//
// Column widths are kept in ColWidth rows of the list's type: read at construction (missing rows
// inserted, not committed), written and committed only when the window closes in list mode.
//
// Writing a list: its .ui holds the whole window: `grid` (a StringGrid), `actionPanel` with one
// TXiButton per action it shows, named after the action (insertButton for insertAction, ...), its
// filters and, for a paged list, the page buttons and counts. The constructor calls setupUi, then
// setUpList (and usePager), then refreshList. The list overrides refreshList and the hooks of the
// actions it declares; every hook runs inside the action guard, so a database error rolls back
// and is shown.
//
//   class TBeautyListForm : public TListBaseForm {
//       Q_OBJECT
//   public:
//       explicit TBeautyListForm(QWidget* owner)
//           : TListBaseForm(owner), ui(std::make_unique<Ui::TBeautyListForm>())
//       {
//           ui->setupUi(this);
//           setUpList(ui->grid, ui->actionPanel,
//               { .columns = { { "貨品名稱", 300 } },
//                   .actions = ListAction::Insert | ListAction::Update | ListAction::Delete
//                       | ListAction::Export | ListAction::Print,
//                   .helpPage = HelpPage::beauty,
//                   .widthType = 1,
//                   .rowHeight = 21,
//                   .refuseEmptyExport = true });
//           refreshList();
//       }
//       void refreshList() override
//       {
//           listRecords<Beauty>("", [](const Beauty& good) {
//               return QStringList { QString::fromUtf8(good.name) };
//           });
//       }
//
//   protected:
//       void insertRecord() override
//       {
//           TBeautyForm dialog(this);
//           runRecordDialog(dialog, [&] {
//               Beauty beauty;
//               dialog.readBeauty(beauty.name);
//               insert(beauty);
//               refreshList();
//               return true;
//           });
//       }
//       QString deleteQuestion(int row, oid_t) override
//       {
//           return "刪除美容貨品 '" + grid->cells(1, row) + "' 嗎?";
//       }
//       bool deleteRecord(int, oid_t id) override
//       {
//           const QString refusal = deleteBeauty(dbReference<Beauty>(id)); // bookkeeping function
//           if (!refusal.isEmpty())
//               infoBox(refusal, this);
//           return refusal.isEmpty();
//       }
//
//   private:
//       std::unique_ptr<Ui::TBeautyListForm> ui;
//   };
//
//   A paged list calls usePager(ui->previousButton, ui->nextButton, ui->totalRecord,
//   ui->displayRecord) after setUpList and fills its grid with listPage<Member>(query, rowTexts);
//   its search sets pageOffset to 0 before refreshList.
//
//   A picker:  TBeautyListForm list(this);  list.actionPanel->hide();
//              if (list.exec() == mrOk) beauty = dbReference<Beauty>(list.chosenId());

// The standard actions a list may have; close and help every list has.
enum class ListAction { Insert = 0x1, Update = 0x2, Delete = 0x4, Export = 0x8, Import = 0x10, Print = 0x20 };
Q_DECLARE_FLAGS(ListActions, ListAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListActions)

struct ListColumn {
    QString caption;
    int width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// How many rows the user may mark: one, a range (Shift), or rows apart (Ctrl) as well.
enum class RowMarking { OneRow, RowRange, SeparateRows };

// What a list declares about itself; setUpList applies it.
struct ListSetup {
    static constexpr int noStoredWidths = -1;

    // Columns 1 on, as the user sees them; column 0 ("ID", width 1) comes first by itself.
    QList<ListColumn> columns;
    // The standard actions it has; the others stay disabled, also by key.
    ListActions actions;
    // Its page for helpAction, one of HelpPage::...; none: F1 does nothing.
    QString helpPage = {};
    // The ColWidth type of its column widths, or noStoredWidths.
    int widthType = noStoredWidths;
    int rowHeight = 32;
    RowMarking marking = RowMarking::OneRow;
    // Picker mode: a single click on a data cell picks; false leaves it to a double click and Enter.
    bool pickOnClick = true;
    // A list without a change action that serves to choose a row: a double click or Enter picks in
    // list mode too.
    bool listModePicks = false;
    // Export refuses a grid without data rows with exportTexts.noRows ("沒有資料.") instead of
    // writing the caption row alone.
    bool refuseEmptyExport = false;
    // The messages of the export: Chinese, or englishExportTexts.
    SheetExportTexts exportTexts = chineseExportTexts;
    // A delete answered No commits the open transaction all the same.
    bool commitDeclinedDelete = false;
};

// How printAction lays out the list: the preview's heading, orientation and grid position.
// Columns after lastTextColumn print right-aligned (-1: every column is text).
struct PrintLayout {
    QString title;
    QString subtitle1;
    QString subtitle2;
    bool landscape = false;
    int x = 50;
    int y = 130;
    int lastTextColumn = -1;
    // Commits the open transaction before the preview is shown.
    bool commitFirst = false;
};

class TListBaseForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int pageSize = 100;

    ~TListBaseForm() override;

    // The standard actions with their captions and keys ("加入 F2", "更改 F3", "刪除 F4", "輸出 F5",
    // "輸入 F6", "列印 F11", "關閉 Esc", "說明 F1"); after setUpList a list may change a caption
    // ("注銷 F4") or disable one.
    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* exportAction;
    QAction* importAction;
    QAction* printAction;
    QAction* closeAction;
    QAction* helpAction;

    // The list's grid and action panel, from its .ui (set by setUpList).
    StringGrid* grid = nullptr;
    QWidget* actionPanel = nullptr;
    // A paged list: the index, among the matches, of the first row shown; a multiple of pageSize.
    int pageOffset = 0;

    // Picker mode: the caller hid actionPanel.
    bool isPicker() const;
    // The top row of the grid's selection; 0 (the caption row) when no data row is selected.
    int chosenRow() const;
    // The object identifier in column 0 of a row, and of the chosen row; 0 for the caption row.
    oid_t objectId(int row) const;
    oid_t chosenId() const;

    // Fills the grid from the filters; the list's own. Commits nothing.
    virtual void refreshList() = 0;

    // Every way of closing without a pick (closeAction, Esc, the window's close button): in list
    // mode the column widths are stored and committed; the result is mrCancel. A list with work
    // of its own at closing overrides done(), which picks go through as well.
    void reject() override;

public slots:
    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void exportActionExecute();
    void importActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void closeActionExecute();
    void previousButtonClick();
    void nextButtonClick();

protected:
    explicit TListBaseForm(QWidget* owner);

    // Sets up the grid (columns, stored widths, row height, marking) and the actions, and binds
    // each button of actionPanel named after an action to it. Call after setupUi.
    void setUpList(StringGrid* grid, QWidget* actionPanel, const ListSetup& setup);
    // Pages the list pageSize rows at a time: the buttons "前頁" and "後頁" move pageOffset and
    // refresh; listPage shows "總數: " and "顯示: " in the labels.
    void usePager(QAbstractButton* previous, QAbstractButton* next, QLabel* total, QLabel* shown);

    // Hooks of the actions, called in list mode only. insertRecord adds a record; updateRecord
    // changes the record of a data row. Both usually run runRecordDialog.
    virtual void insertRecord() { }
    virtual void updateRecord(int /*row*/, oid_t /*id*/) { }
    // Delete: the question asked first; then deleteRecord makes the list's checks (telling the
    // user why it refuses, returning false) and removes the record; the base then refreshes and
    // commits.
    virtual QString deleteQuestion(int /*row*/, oid_t /*id*/) { return {}; }
    virtual bool deleteRecord(int /*row*/, oid_t /*id*/) { return false; }
    // Tells the user why a change or a delete is refused; true when `refusal` is empty.
    bool accepted(const QString& refusal);
    // Import: a new row importer for each import (it may keep what the import shares, such as
    // its start time); the rows of the sheet are imported through importRowsFromSheet.
    virtual SheetRowImport rowImporter() { return {}; }
    // Print: by default portrait, heading "" / the window caption / "", grid at 50, 130, every
    // column text.
    virtual PrintLayout printLayout() const;

    // The loop of a record dialog: shows the dialog until it is cancelled or `store` keeps its
    // entries. store checks them (telling the user what is wrong and returning false, so that the
    // dialog comes back with the entries) and stores them, refreshing the list or rewriting its
    // row; the base commits. The loop ends with a rollback, which undoes what a cancelled dialog
    // wrote. True when stored.
    bool runRecordDialog(QDialog& dialog, const std::function<bool()>& store);

    // Fills the grid with every record `query` selects, one row each: column 0 its object
    // identifier, columns 1 on the texts rowTexts gives for it. rowTexts takes (const T&) or
    // (const T&, dbReference<T>); the record comes without its reference arrays, and rowTexts
    // changes no data. With more than askAbove records (0: any number) the user is asked
    // "超過<n>個資料, 列出嗎?" first; No leaves the caption row alone. With askAbove the query's
    // order should be total (forEachRecordUpTo): ties come in no fixed order. Returns the rows listed.
    template <class T, class RowTexts>
    int listRecords(const dbQuery& query, RowTexts rowTexts, int askAbove = 0)
    {
        return listReferring<T>(
            query, {},
            [&](const T& record, dbReference<T> ref, const dbReferredTexts&) {
                return textsOf<T>(rowTexts, record, ref);
            },
            askAbove);
    }
    // listRecords for rows that show texts of the records their records refer to, read in the same
    // pass as a join would: rowTexts(const T&, dbReference<T>, const dbReferredTexts&), the texts
    // of the `referred` paths.
    template <class T, class RowTexts>
    int listReferring(
        const dbQuery& query, const dbReferredPaths& referred, RowTexts rowTexts, int askAbove = 0)
    {
        QList<QStringList> rows;
        auto addRow = [&](const T& record, dbReference<T> ref, const dbReferredTexts& found) {
            QStringList& row = rows.emplaceBack(rowTexts(record, ref, found));
            row.prepend(QString::number(ref.getOid()));
        };
        // The question comes before any record is read, so that No costs no more than a count; a
        // small answer is read once. The grid is emptied before the question, and else filled in
        // one step.
        if (askAbove > 0) {
            bool listed = true;
            forEachRecordUpTo<T>(
                query, referred, askAbove, [&] { return listed = mayListMany(askAbove); }, addRow);
            if (!listed)
                return 0;
        } else {
            forEachRecord<T>(query, referred, addRow);
        }
        grid->setDataRows(rows);
        return int(rows.size());
    }

    // listRecords for one page of a paged list: the rows from pageOffset on, at most pageSize,
    // with the pager's counts and buttons. Nothing matched: "總數: 0" and both buttons disabled;
    // an offset past the end shows the last page. Returns the rows listed.
    template <class T, class RowTexts> int listPage(const dbQuery& query, RowTexts rowTexts)
    {
        grid->clearRows();
        KesraCursor<T> cursor;
        const int rows = showPage(cursor.select(query));
        if (rows == 0 || !cursor.gotoRow(pageOffset))
            return 0;
        grid->setRowCount(rows + 1);
        for (int row = 1; row <= rows; ++row) {
            setRow(row, cursor.currentOid(), textsOf<T>(rowTexts, *cursor.get(), cursor.currentId()));
            if (!cursor.gotoNext())
                break;
        }
        return rows;
    }

    // Fills the grid with the rows of a whole SELECT (values bound), one grid row each: column 0 its
    // first value, the record's object identifier; columns 1 on the texts rowTexts gives for it.
    // For lists whose columns are sums over other tables, read in the same statement. Returns the
    // rows listed.
    int listRows(const dbQuery& select, const std::function<QStringList(const dbRow&)>& rowTexts);
    // Writes columns 1 on of a row (a row rewritten after a change).
    void setRowTexts(int row, const QStringList& texts);
    // Whether the grid's columns add up to more than `pixels` (lists print landscape then).
    bool columnsWiderThan(int pixels) const;

private:
    template <class T, class RowTexts>
    static QStringList textsOf(RowTexts& rowTexts, const T& record, dbReference<T> ref)
    {
        if constexpr (std::is_invocable_v<RowTexts&, const T&, dbReference<T>>)
            return rowTexts(record, ref);
        else
            return rowTexts(record);
    }

    // Whether more than askAbove records may be listed: after the grid is emptied, the user's answer.
    bool mayListMany(int askAbove);
    void setRow(int row, oid_t id, const QStringList& texts);
    // Sets the pager for `matches` and pageOffset within them; returns the rows of the page.
    int showPage(int matches);
    bool canRun(const QAction* action) const;
    // The chosen row; 0 after telling the user that no data row is chosen.
    int chosenDataRow();
    void gridClick(int col, int row);
    void gridDblClick(int col, int row);
    void gridEnter();

    ListSetup setup;
    QAbstractButton* previousButton = nullptr;
    QAbstractButton* nextButton = nullptr;
    QLabel* totalRecord = nullptr;
    QLabel* displayRecord = nullptr;
};
