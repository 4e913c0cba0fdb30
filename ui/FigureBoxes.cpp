#include "ui/FigureBoxes.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"

#include <QLineEdit>
#include <QVariant>

namespace {

// The box's properties that hold the figure and the text it was shown with.
constexpr const char* figureProperty = "heldFigure";
constexpr const char* textProperty = "heldFigureText";

void showWorkedOut(QLineEdit* box, const QString& text)
{
    showHeldFigure(box, parseRealText(text), text);
}

} // namespace

void showHeldFigure(QLineEdit* box, double figure, const QString& text)
{
    box->setText(text);
    box->setProperty(figureProperty, figure);
    box->setProperty(textProperty, box->text());
}

std::optional<double> heldFigure(const QLineEdit* box)
{
    const QVariant text = box->property(textProperty);
    if (!text.isValid() || text.toString() != box->text())
        return std::nullopt;
    return box->property(figureProperty).toDouble();
}

void showAmount(QLineEdit* box, double amount)
{
    showHeldFigure(box, amount, amountBoxText(amount));
}

void showCents(QLineEdit* box, double amount)
{
    showHeldFigure(box, amount, centsBoxText(amount));
}

void showWorkedOutAmount(QLineEdit* box, double amount)
{
    showWorkedOut(box, amountBoxText(amount));
}

void showWorkedOutCents(QLineEdit* box, double amount)
{
    showWorkedOut(box, centsBoxText(amount));
}

void showRate(QLineEdit* box, double rate)
{
    showHeldFigure(box, rate, rateBoxText(rate));
}

void showUnitPrice(QLineEdit* box, double price)
{
    showHeldFigure(box, price, unitPriceBoxText(price));
}

void copyFigure(const QLineEdit* from, QLineEdit* to)
{
    if (const std::optional<double> held = heldFigure(from))
        showHeldFigure(to, *held, from->text());
    else
        to->setText(from->text());
}

std::optional<double> amountIn(const QLineEdit* box)
{
    if (const std::optional<double> held = heldFigure(box))
        return amountWithin(*held, amountHighest) ? held : std::nullopt;
    return typedAmount(box->text());
}

double checkedAmountIn(const QLineEdit* box)
{
    const std::optional<double> amount = amountIn(box);
    if (!amount)
        throw ConversionError(box->text());
    return *amount;
}

std::optional<double> paidAmountIn(const QLineEdit* box)
{
    if (heldFigure(box))
        return amountIn(box);
    return typedPaidAmount(box->text());
}

double checkedPaidAmountIn(const QLineEdit* box)
{
    const std::optional<double> amount = paidAmountIn(box);
    if (!amount)
        throw ConversionError(box->text());
    return *amount;
}

std::optional<double> unitPriceIn(const QLineEdit* box)
{
    if (const std::optional<double> held = heldFigure(box))
        return held;
    return typedUnitPrice(box->text());
}

std::optional<double> rateIn(const QLineEdit* box, double highest)
{
    if (const std::optional<double> held = heldFigure(box))
        return held;
    return typedRate(box->text(), highest);
}
