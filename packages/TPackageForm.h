#pragma once

#include "data/KesraBuffer.h"
#include "data/Records.h"

#include <QDialog>
#include <memory>

class StringGrid;
class TALEdit;
namespace Ui {
class TPackageForm;
}

// The package offer dialog ("套票贈送表格"): times and amount bought and given free, days of
// validity, a summary and the service categories the offer is limited to (none: every category).
// It writes nothing; the offer list stores what readPackage gives after OK.
class TPackageForm : public QDialog {
    Q_OBJECT

public:
    explicit TPackageForm(QWidget* owner = nullptr);
    ~TPackageForm() override;

    void showPackage(const Package& offer);
    // Fills the record from the dialog; only after OK. The summary lives in the dialog's arena.
    void readPackage(Package& offer);

    TALEdit* count() const;
    TALEdit* countFree() const;
    TALEdit* price() const;
    TALEdit* priceFree() const;
    TALEdit* day() const;
    TALEdit* description() const;
    // Column 0 the category's object identifier, column 1 its name.
    StringGrid* grid() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void addButtonClick();
    void deleteButtonClick();
    void importButtonClick();

private:
    void appendCategory(dbReference<ServiceCategory> category, const QString& name);
    // The rows of the offer's categories, in its order, after those shown.
    void appendCategoriesOf(const Package& offer);

    std::unique_ptr<Ui::TPackageForm> ui;
    KesraBuffer arena;
};
