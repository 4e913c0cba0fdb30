#pragma once

#include "data/KesraBuffer.h"
#include "data/SalesRecords.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
namespace Ui {
class TProductForm;
}

// Enters or changes one product. "儲存 F4" closes with mrOk once a category and a unit are chosen,
// the name is not blank, every cost and price is a product's price (typedUnitPrice; a stored one
// shown unchanged is kept whole) and the stock a whole number that fits its field; the number is
// the caller's to check. The category and unit buttons write at once without a commit,
// so that the caller's commit or rollback takes them along; everything else waits for readProduct.
class TProductForm : public QDialog {
    Q_OBJECT

public:
    explicit TProductForm(QWidget* owner = nullptr);
    ~TProductForm() override;

    // The stored product being changed, set by the caller before showProduct; none for a new one.
    dbReference<Product> productRef;
    // Set when the dialog added, renamed or deleted a category (units do not count).
    bool categoriesChanged = false;

    // Shows a stored product: its stock becomes read-only.
    void showProduct(const Product& product);
    // Copies the dialog into the record, all but the average cost; its texts live as long as the
    // dialog. Raises ConversionError for a number the save check refuses.
    void readProduct(Product& product);
    // The typed product number.
    QString productNumber() const;
    // The category list's entries, in table order.
    QStringList categoryNames() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    // "列印條碼 F11": the help page tells how to print bar codes.
    void printActionExecute();
    // "會員報表": the members who bought the stored product.
    void searchButtonClick();
    void addCatClick();
    void editCatClick();
    void deleteCatClick();
    void addPeriodClick();
    void editPeriodClick();
    void deletePeriodClick();

private:
    // The first field the save check refuses, with its message; null when all are right.
    QWidget* wrongField(QString& message) const;
    // The typed stock, when it fits the stock field (and is not negative for a new product).
    std::optional<int64_t> typedStock() const;

    std::unique_ptr<Ui::TProductForm> ui;
    KesraBuffer buffer;
    // The records behind the entries of the two lists, by position.
    QList<dbReference<ProductCategory>> categoryRefs;
    QList<dbReference<ProductUnit>> unitRefs;
};
