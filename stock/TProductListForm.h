#pragma once

#include "ui/TListBaseForm.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TProductListForm;
}

// The products with their stock, average cost and stock value, filtered by category, number and
// name, with the count and totals of the listed ones: added and changed through TProductForm,
// deleted (refused while a sale names the product), printed, exported and imported.
//
// As the product picker the caller hides actionPanel (the totals line goes too) and may hide
// columns; on mrOk it reads the chosen product:
//   TProductListForm picker(this);
//   picker.grid->setColWidth(TProductListForm::averageCostColumn, 0);
//   picker.grid->setColWidth(TProductListForm::amountColumn, 0);
//   picker.grid->setColumnsSizable(false);
//   picker.actionPanel->hide();
//   if (picker.exec() == mrOk) product = dbReference<Product>(picker.chosenId());
class TProductListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 11;
    // The grid columns of the average cost ("平均成本") and of the stock value ("金額").
    static constexpr int averageCostColumn = 5;
    static constexpr int amountColumn = 8;

    explicit TProductListForm(QWidget* owner = nullptr);
    ~TProductListForm() override;

    void refreshList() override;

protected:
    void showEvent(QShowEvent* event) override;
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    SheetRowImport rowImporter() override;
    PrintLayout printLayout() const override;

private:
    // The category filter: "所有" and the names, "所有" chosen; refreshes nothing.
    void fillCategories(const QStringList& names);
    dbQuery filter() const;

    std::unique_ptr<Ui::TProductListForm> ui;
};
