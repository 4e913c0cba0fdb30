#pragma once

#include "data/Dates.h"
#include "data/KesraBuffer.h"
#include "data/MemberRecords.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class EmployeeChoice;
class StringGrid;
class TXiButton;
struct PackageUseReceipt;
namespace Ui {
class TPackageUseForm;
}

// The window in which the front desk records one use of a prepaid package ("套票使用表格"): the
// member's own usable packages (balance left, not expired, newest first) and the packages other
// members share with the member, the service, the minutes or visits and the amount, the employee
// and, for a shared package, the member who used it. It checks the input against the balance the
// grid shows and returns mrOk; it writes nothing (packages/PackageUses.h books). A double click on
// a shared package returns mrYes: the caller finds its owner.
//
//   New use:      TPackageUseForm form(this); form.preparePackageUse(member);
//                 no own package: form.showSharedOnly() (or nothing to use at all);
//                 mrOk: bookPackageUse(form.chosenPurchase(), use read by readPackageUse); commit.
//   Change:       form.showPackageUse(stored); commit; exec; on mrOk editPackageUse(ref, reader).
//   View:         form.showPackageUse(stored); form.saveButton()->hide(); exec. F11 still prints.
// A stored use whose purchase is gone opens with the save button hidden: nothing can be changed.
class TPackageUseForm : public QDialog {
    Q_OBJECT

public:
    explicit TPackageUseForm(QWidget* owner = nullptr);
    ~TPackageUseForm() override;

    // The package owner.
    dbReference<Member> memberRef;
    // The chosen service, or the one the package is bound to.
    dbReference<Service> serviceRef;
    // Showing a stored use: choosing a row changes nothing.
    bool storedUse = false;

    // A new use by the member: its usable packages and those shared with it.
    void preparePackageUse(dbReference<Member> member);
    // A stored use, with its purchase as the only row and the balance before this use.
    void showPackageUse(const PackageUse& use);
    // Fills the use from the window (priceValue is the booking's). Call after the save's checks: a
    // start time that is no time of day raises ConversionError.
    void readPackageUse(PackageUse& use);
    // Only the shared packages, filling the window; only their double click answers.
    void showSharedOnly();

    bool hasOwnPackages() const;
    bool hasSharedPackages() const;
    // The purchase of the chosen row of the purchase grid; null when none is chosen.
    dbReference<PackageBuy> chosenPurchase() const;
    // The owner's member number of the chosen shared package.
    QString chosenShareOwner() const;
    // The use as the receipt prints it; nothing when no package row is chosen or the minutes,
    // amount or start time are no numbers.
    std::optional<PackageUseReceipt> receiptTexts() const;

    StringGrid* packageBuyGrid() const;
    StringGrid* shareGrid() const;
    TXiButton* saveButton() const;
    TXiButton* printButton() const;
    // The employee chosen, null when none.
    dbReference<Employee> employeeRef() const;

public slots:
    void FormShow();
    void packageBuyGridSelectCell(int row);
    void shareGridDblClick(int col, int row);
    void selectServiceButtonClick();
    void serviceIdKeyPress();
    void minuteKeyPress();
    void selectUserButtonClick();
    void userChange();
    void saveActionExecute();
    void cancelActionExecute();
    void printActionExecute();
    void helpActionExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The chosen row of the purchase grid, 0 when none.
    int chosenRow() const;
    // A number of the chosen row (columns 6 to 9).
    double cellNumber(int col) const;
    bool chosenIsMinutesPackage() const;
    void showChosenService();
    // Shared-only mode: the share grid over the window, the cancel button below it.
    void placeSharedOnly();
    // The service's id, category and description in their boxes.
    void showService(const Service& service);
    // The start of a use of `minutes` that ends now, in the date and the time boxes.
    void startAt(int minutes);
    // The use's one moment, stored and printed: the picked day at the typed start time; nothing when
    // that is no time of day.
    std::optional<dbDateTime> startMoment() const;
    // The amount in the price box: the one shown, or a typed one (typedUseAmount).
    std::optional<double> typedPrice() const;
    void showUserNames(const QString& number);
    // The minutes, amount and start time typed: true, after naming the box, when one is no number
    // of its kind or negative.
    bool numbersRefused();
    // The save's checks of the typed amount and minutes against the balance, and of the user.
    QString balanceRefusal(double price, int minutes) const;

    std::unique_ptr<Ui::TPackageUseForm> ui;
    std::unique_ptr<EmployeeChoice> employee;
    KesraBuffer buffer;
    ServiceStart start;
    bool sharedOnly = false;
    bool shown = false;
};
