#pragma once

#include "data/MemberRecords.h"
#include "ui/TListBaseForm.h"

#include <memory>

class QComboBox;
class TALEdit;
class TServiceForm;
class TXiButton;
namespace Ui {
class TServiceListForm;
}

// The service list ("服務列表"): services with their category, period, id, minutes and price,
// filtered by category, period (the grid on the right) or a part of the id. Also the service
// picker: with actionPanel hidden a click, double click or Enter on a data row picks it, and
// "選擇" picks the rows marked (Ctrl marks rows apart). The caller reads chosenId(), or for
// several rows grid->selectedRows() and column 1 (the category name) of each.
class TServiceListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 14;
    // The row of pGrid chosen when a service list last closed; the next list opens on it.
    static inline int lastPeriodRow = 1;

    explicit TServiceListForm(QWidget* owner = nullptr);
    ~TServiceListForm() override;

    QComboBox* category() const;
    StringGrid* pGrid() const;
    TALEdit* id() const;
    TXiButton* selectButton() const;

    void refreshList() override;
    void done(int result) override;

public slots:
    void selectButtonClick();

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    SheetRowImport rowImporter() override;

private:
    // "所有" and the names, with "所有" chosen.
    void fillCategoryFilter(const QStringList& names);
    void fillPeriodFilter(const QStringList& names);
    // The filters the dialog changed, from its lists.
    void rebuildFilters(const TServiceForm& dialog);

    std::unique_ptr<Ui::TServiceListForm> ui;
};

// The service picker: the list with its action panel hidden; the service picked, or a null
// reference on Cancel.
dbReference<Service> pickService(QWidget* owner);
// The service whose number is the text of `box`; without one, "找不到服務編號." is told over `owner`,
// the box's text selected for typing again, and the reference is null.
dbReference<Service> serviceNumbered(TALEdit* box, QWidget* owner);
