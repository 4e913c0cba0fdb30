#pragma once

#include "data/KesraBuffer.h"
#include "data/Records.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class TALEdit;
namespace Ui {
class TServiceForm;
}

// The service dialog ("服務資料"): one service's category, period, id, minutes and price, and on
// the same window the upkeep of the categories and periods every service points to. It offers
// an id for a new service and opens the member report of the service being edited. It writes
// the categories and periods in the open transaction and never commits: its caller writes the
// service on OK and commits, and rolls back when the dialog ends without a saved service.
class TServiceForm : public QDialog {
    Q_OBJECT

public:
    explicit TServiceForm(QWidget* owner = nullptr);
    ~TServiceForm() override;

    // Selects the service's category and period by name and shows its id, minutes and price.
    void showService(const Service& service);
    // Fills the record from the window; only after OK, when the numbers are known to convert.
    // The id text lives in the dialog's arena until the next call.
    void readService(Service& service);

    // Category names in name order, period names in the order they were made, as listed.
    QStringList categoryItems() const;
    QStringList periodItems() const;

    QComboBox* category() const;
    QComboBox* period() const;
    TALEdit* id() const;
    TALEdit* minute() const;
    TALEdit* price() const;

    // Set once the dialog added, renamed or removed a category (a period).
    bool categoriesChanged = false;
    bool periodsChanged = false;
    // The stored service being edited; null for a new one.
    dbReference<Service> editedService;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void addCatClick();
    void editCatClick();
    void deleteCatClick();
    void addPeriodClick();
    void editPeriodClick();
    void deletePeriodClick();
    void categoryChange(int index);
    void searchButtonClick();

private:
    // Refills the lists from their tables, selecting `chosen` (none when null).
    void fillCategories(dbReference<ServiceCategory> chosen);
    void fillPeriods(dbReference<ServicePeriod> chosen);
    dbReference<ServiceCategory> chosenCategory() const;
    dbReference<ServicePeriod> chosenPeriod() const;

    std::unique_ptr<Ui::TServiceForm> ui;
    KesraBuffer arena;
};
