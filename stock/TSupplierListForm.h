#pragma once

#include "ui/TListBaseForm.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TSupplierListForm;
}

class TSupplierForm;

// The suppliers, filtered by category, number and name: added and changed through TSupplierForm
// (whose category buttons commit or roll back with the supplier), deleted (refused while a
// purchase order names the supplier), printed and exported. Suppliers marked removed are listed
// like the others.
//
// As the supplier picker it picks on a double click or Enter only:
//   TSupplierListForm picker(this);
//   picker.actionPanel->hide();
//   if (picker.exec() == mrOk) supplier = dbReference<Supplier>(picker.chosenId());
class TSupplierListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 19;

    explicit TSupplierListForm(QWidget* owner = nullptr);
    ~TSupplierListForm() override;

    void refreshList() override;

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    // The category filter: "所有" and the names, "所有" chosen; refreshes nothing.
    void fillCategories(const QStringList& names);
    // After a dialog changed the supplier categories: the filter takes them and the dialog's one.
    void followCategories(const TSupplierForm& dialog);
    dbQuery filter() const;

    std::unique_ptr<Ui::TSupplierListForm> ui;
};
