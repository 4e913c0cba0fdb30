#include "ui/TListBaseForm.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/KesraDatabase.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TPrintPreviewForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

struct StandardAction {
    QAction* TListBaseForm::*member;
    const char* name;
    const char* caption;
    Qt::Key key;
    const char* hint;
    std::optional<ListAction> declared; // none: every list has it
};

const StandardAction standardActions[] = {
    { &TListBaseForm::insertAction, "insertAction", "加入 F2", Qt::Key_F2, "加入資料", ListAction::Insert },
    { &TListBaseForm::updateAction, "updateAction", "更改 F3", Qt::Key_F3, "更改資料", ListAction::Update },
    { &TListBaseForm::deleteAction, "deleteAction", "刪除 F4", Qt::Key_F4, "刪除資料", ListAction::Delete },
    { &TListBaseForm::exportAction, "exportAction", "輸出 F5", Qt::Key_F5, "輸出資料", ListAction::Export },
    { &TListBaseForm::importAction, "importAction", "輸入 F6", Qt::Key_F6, "", ListAction::Import },
    { &TListBaseForm::printAction, "printAction", "列印 F11", Qt::Key_F11, "列印資料", ListAction::Print },
    { &TListBaseForm::closeAction, "closeAction", "關閉 Esc", Qt::Key_Escape, "", std::nullopt },
    { &TListBaseForm::helpAction, "helpAction", "說明 F1", Qt::Key_F1, "", std::nullopt },
};

} // namespace

TListBaseForm::TListBaseForm(QWidget* owner)
    : QDialog(owner)
{
    for (const StandardAction& standard : standardActions) {
        auto* action = new QAction(QString::fromUtf8(standard.caption), this);
        action->setObjectName(standard.name);
        action->setShortcut(QKeySequence(standard.key));
        action->setToolTip(QString::fromUtf8(standard.hint));
        action->setEnabled(false);
        addAction(action);
        this->*standard.member = action;
    }
    connect(insertAction, &QAction::triggered, this, guarded(this, [this] { insertActionExecute(); }));
    connect(updateAction, &QAction::triggered, this, guarded(this, [this] { updateActionExecute(); }));
    connect(deleteAction, &QAction::triggered, this, guarded(this, [this] { deleteActionExecute(); }));
    connect(exportAction, &QAction::triggered, this, guarded(this, [this] { exportActionExecute(); }));
    connect(importAction, &QAction::triggered, this, guarded(this, [this] { importActionExecute(); }));
    connect(printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(helpAction, &QAction::triggered, this, guarded(this, [this] { helpActionExecute(); }));
    // Closing guards its own writing (reject).
    connect(closeAction, &QAction::triggered, this, &TListBaseForm::closeActionExecute);
}

TListBaseForm::~TListBaseForm() = default;

void TListBaseForm::setUpList(StringGrid* listGrid, QWidget* panel, const ListSetup& listSetup)
{
    grid = listGrid;
    actionPanel = panel;
    setup = listSetup;

    grid->setColCount(int(setup.columns.size()) + 1);
    grid->setCell(0, 0, QStringLiteral("ID"));
    grid->setColWidth(0, 1);
    for (int col = 1; col < grid->colCount(); ++col) {
        const ListColumn& column = setup.columns[col - 1];
        grid->setCell(col, 0, column.caption);
        grid->setColWidth(col, column.width);
        grid->setColumnAlignment(col, column.alignment);
    }
    if (setup.widthType != ListSetup::noStoredWidths)
        grid->setColumnWidths(restoreColumnWidths(setup.widthType, grid->columnWidths()));
    grid->setRowHeight(setup.rowHeight);
    grid->setMultiRowSelect(setup.marking == RowMarking::RowRange);
    grid->setDisjunctRowSelect(setup.marking == RowMarking::SeparateRows);

    connect(grid, &StringGrid::cellClicked, this, &TListBaseForm::gridClick);
    connect(grid, &StringGrid::cellDoubleClicked, this, &TListBaseForm::gridDblClick);
    connect(grid, &StringGrid::enterPressed, this, &TListBaseForm::gridEnter);

    for (const StandardAction& standard : standardActions) {
        QAction* action = this->*standard.member;
        action->setEnabled(!standard.declared || setup.actions.testFlag(*standard.declared));
        QString buttonName = QString::fromUtf8(standard.name);
        buttonName.replace(QStringLiteral("Action"), QStringLiteral("Button"));
        if (auto* button = actionPanel->findChild<TXiButton*>(buttonName))
            button->setAction(action);
    }
}

void TListBaseForm::usePager(QAbstractButton* previous, QAbstractButton* next, QLabel* total, QLabel* shown)
{
    previousButton = previous;
    nextButton = next;
    totalRecord = total;
    displayRecord = shown;
    previousButton->setText(QStringLiteral("前頁"));
    previousButton->setToolTip(QStringLiteral("前一頁"));
    nextButton->setText(QStringLiteral("後頁"));
    nextButton->setToolTip(QStringLiteral("後一頁"));
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    connect(
        previousButton, &QAbstractButton::clicked, this, guarded(this, [this] { previousButtonClick(); }));
    connect(nextButton, &QAbstractButton::clicked, this, guarded(this, [this] { nextButtonClick(); }));
}

bool TListBaseForm::isPicker() const
{
    return actionPanel && !actionPanel->isVisibleTo(this);
}

int TListBaseForm::chosenRow() const
{
    return grid->selection().top;
}

oid_t TListBaseForm::objectId(int row) const
{
    return row >= 1 ? grid->cells(0, row).toLongLong() : 0;
}

oid_t TListBaseForm::chosenId() const
{
    return objectId(chosenRow());
}

int TListBaseForm::chosenDataRow()
{
    const int row = chosenRow();
    if (row < 1)
        infoBox(QStringLiteral("沒有選擇資料."), this);
    return std::max(row, 0);
}

bool TListBaseForm::canRun(const QAction* action) const
{
    return action->isEnabled() && !isPicker();
}

void TListBaseForm::insertActionExecute()
{
    if (canRun(insertAction))
        insertRecord();
}

void TListBaseForm::updateActionExecute()
{
    if (!canRun(updateAction))
        return;
    if (const int row = chosenDataRow())
        updateRecord(row, objectId(row));
}

void TListBaseForm::deleteActionExecute()
{
    if (!canRun(deleteAction))
        return;
    const int row = chosenDataRow();
    if (row == 0)
        return;
    const oid_t id = objectId(row);
    if (!confirmBox(deleteQuestion(row, id), this)) {
        if (setup.commitDeclinedDelete)
            mainDatabase.commit();
        return;
    }
    if (!deleteRecord(row, id))
        return;
    refreshList();
    mainDatabase.commit();
}

void TListBaseForm::exportActionExecute()
{
    if (!canRun(exportAction))
        return;
    if (setup.refuseEmptyExport && grid->rowCount() < 2) {
        infoBox(setup.exportTexts.noRows, this);
        return;
    }
    exportGridToSheet(*grid, SheetColumns::WithoutIdentifier, this, setup.exportTexts);
}

void TListBaseForm::importActionExecute()
{
    if (!canRun(importAction))
        return;
    if (SheetRowImport importRow = rowImporter())
        importRowsFromSheet(
            importRow, [this] { refreshList(); }, this);
}

PrintLayout TListBaseForm::printLayout() const
{
    PrintLayout layout;
    layout.subtitle1 = windowTitle();
    return layout;
}

void TListBaseForm::printActionExecute()
{
    if (!canRun(printAction))
        return;
    const PrintLayout layout = printLayout();
    TPrintPreviewForm preview(this);
    if (layout.landscape)
        preview.setLandscape(true);
    preview.printReportHeading(layout.title, layout.subtitle1, layout.subtitle2);
    preview.printGridToPreview(layout.x, layout.y, *grid, layout.lastTextColumn);
    if (layout.commitFirst)
        mainDatabase.commit();
    preview.exec();
}

void TListBaseForm::helpActionExecute()
{
    openHelpPage(setup.helpPage);
}

void TListBaseForm::closeActionExecute()
{
    reject();
}

void TListBaseForm::reject()
{
    const bool stored = runAction(this, [this] {
        if (isPicker() || setup.widthType == ListSetup::noStoredWidths)
            return;
        // A cancelled record dialog rolls back the rows the constructor inserted: put them back
        // first, so that the widths of this session are stored all the same.
        const QList<int> widths = grid->columnWidths();
        restoreColumnWidths(setup.widthType, widths);
        if (storeColumnWidths(setup.widthType, widths) > 0)
            mainDatabase.commit();
    });
    if (stored)
        done(mrCancel);
}

void TListBaseForm::previousButtonClick()
{
    pageOffset = std::max(0, pageOffset - pageSize);
    refreshList();
}

void TListBaseForm::nextButtonClick()
{
    pageOffset += pageSize;
    refreshList();
}

int TListBaseForm::showPage(int matches)
{
    if (matches == 0) {
        pageOffset = 0;
        totalRecord->setText(QStringLiteral("總數: 0"));
        displayRecord->setText(QStringLiteral("顯示: "));
        previousButton->setEnabled(false);
        nextButton->setEnabled(false);
        return 0;
    }
    // Records removed while a later page was shown can leave the offset past the end.
    if (pageOffset >= matches || pageOffset < 0)
        pageOffset = std::max(0, (matches - 1) / pageSize * pageSize);
    const bool more = pageOffset + pageSize < matches;
    const int last = more ? pageOffset + pageSize : matches;
    totalRecord->setText(QStringLiteral("總數: %1").arg(matches));
    displayRecord->setText(QStringLiteral("顯示: %1-%2").arg(pageOffset + 1).arg(last));
    nextButton->setEnabled(more);
    previousButton->setEnabled(pageOffset != 0);
    return last - pageOffset;
}

bool TListBaseForm::accepted(const QString& refusal)
{
    if (!refusal.isEmpty())
        infoBox(refusal, this);
    return refusal.isEmpty();
}

bool TListBaseForm::runRecordDialog(QDialog& dialog, const std::function<bool()>& store)
{
    bool stored = false;
    while (!stored && dialog.exec() == mrOk) {
        stored = store();
        if (stored)
            mainDatabase.commit();
    }
    mainDatabase.rollback();
    return stored;
}

bool TListBaseForm::mayListMany(int askAbove)
{
    grid->clearRows();
    return confirmBox(QStringLiteral("超過%1個資料, 列出嗎?").arg(askAbove), this);
}

void TListBaseForm::setRow(int row, oid_t id, const QStringList& texts)
{
    grid->setCell(0, row, QString::number(id));
    setRowTexts(row, texts);
}

int TListBaseForm::listRows(const dbQuery& select, const std::function<QStringList(const dbRow&)>& rowTexts)
{
    grid->clearRows();
    const std::vector<dbRow> rows = mainDatabase.selectRows(select);
    grid->setRowCount(int(rows.size()) + 1);
    int row = 1;
    for (const dbRow& record : rows)
        setRow(row++, oid_t(record.integer(0)), rowTexts(record));
    return int(rows.size());
}

void TListBaseForm::setRowTexts(int row, const QStringList& texts)
{
    for (int col = 1; col <= texts.size(); ++col)
        grid->setCell(col, row, texts[col - 1]);
}

bool TListBaseForm::columnsWiderThan(int pixels) const
{
    const QList<int> widths = grid->columnWidths();
    return std::accumulate(widths.begin(), widths.end(), 0) > pixels;
}

void TListBaseForm::gridClick(int col, int row)
{
    // A click with Ctrl or Shift marks rows in a list that takes several; it picks none yet.
    const bool marking = setup.marking != RowMarking::OneRow
        && (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    if (isPicker() && setup.pickOnClick && !marking && col >= 1 && row >= 1 && chosenRow() >= 1)
        done(mrOk);
}

void TListBaseForm::gridDblClick(int col, int row)
{
    if (col < 1 || row < 1)
        return;
    if (isPicker() || setup.listModePicks) {
        if (chosenRow() >= 1)
            done(mrOk);
        return;
    }
    updateAction->trigger();
}

void TListBaseForm::gridEnter()
{
    if (isPicker() || setup.listModePicks) {
        if (chosenRow() >= 1)
            done(mrOk);
        return;
    }
    updateAction->trigger();
}
