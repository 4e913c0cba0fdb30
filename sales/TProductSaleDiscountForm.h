#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class TALEdit;
namespace Ui {
class TProductSaleDiscountForm;
}

// The dialog of one line of a product sale: its quantity, list price and a discount percentage
// (with quick buttons for 10 to 40 %), from which the discounted unit price and the line's amount
// follow, both rounded to whole dollars and never past what the line may come to. It writes
// nothing; on mrOk the caller takes quantity(), discountPrice() and amount().
class TProductSaleDiscountForm : public QDialog {
    Q_OBJECT

public:
    explicit TProductSaleDiscountForm(QWidget* owner = nullptr);
    ~TProductSaleDiscountForm() override;

    // The line's texts as its row shows them; the discount starts at "0". `highestAmount` is the
    // most the line may come to (the money bound less the sale's other lines).
    void showLine(const QString& name, const QString& quantity, const QString& listPrice,
        const QString& unitPrice, const QString& amount, double highestAmount);

    // The values saved; valid after mrOk.
    int quantity() const { return savedQuantity; }
    double discountPrice() const { return savedDiscountPrice; }
    double amount() const { return savedAmount; }

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    // A quick button: the discount becomes its percentage and the prices follow.
    void discountButtonClick(int percent);
    // Discounted price := (100 - discount) % of the list price, then amount := quantity x that
    // price, each rounded half up to a whole number (a price at the money bound is rounded down, so
    // that no text shows more than the bound). A box that is no number (a quantity outside 1 to
    // 127, a discount outside 0 to 100 %) is refused and selected instead, and so is a quantity
    // whose amount would pass the line's highest amount.
    void recalculate();

private:
    struct Line {
        int quantity;
        double discountPrice;
        double amount;
    };
    // The line the boxes give; nothing, with the first box that is no number refused.
    std::optional<Line> typedLine();
    void showPrices(const Line& line);
    void refuse(const QString& message, QLineEdit* field);

    std::unique_ptr<Ui::TProductSaleDiscountForm> ui;
    double highestAmount;
    int savedQuantity = 0;
    double savedDiscountPrice = 0;
    double savedAmount = 0;
};
