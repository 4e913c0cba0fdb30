#pragma once

#include "ui/TListBaseForm.h"

#include <memory>

struct Package;
struct ServiceCategory;
namespace Ui {
class TPackageListForm;
}

// The package offers ("套票贈送列表"): what a purchase of a service gets free. Also the offer
// picker: the caller may set categoryFilter and countFilter, hides actionPanel, calls refreshList
// (a grid of one row means that no offer fits), shows the list and on OK reads chosenId().
class TPackageListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 8;

    explicit TPackageListForm(QWidget* owner = nullptr);
    ~TPackageListForm() override;

    // Only the offers for this category (null: every offer), and with it, when not 0, only those
    // bought this many times.
    dbReference<ServiceCategory> categoryFilter;
    int countFilter = 0;

    void refreshList() override;
    // The offer of the refreshed list that the user takes: the only one listed without showing
    // the list, else the one chosen in it; null when the list is cancelled or, unless `showEmpty`,
    // lists none (then it is not shown).
    dbReference<Package> takenOffer(bool showEmpty);

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;

private:
    std::unique_ptr<Ui::TPackageListForm> ui;
};
