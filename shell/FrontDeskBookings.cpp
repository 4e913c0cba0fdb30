#include "shell/FrontDeskBookings.h"

#include "controls/ModalResult.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "packages/PackageBuys.h"
#include "packages/PackageUses.h"
#include "packages/TBeautyUseForm.h"
#include "packages/TDiscountUseForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "sales/ProductSales.h"
#include "sales/Sales.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "shell/Startup.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"

namespace {

// Shows the window modally with the main window hidden meanwhile.
int execInPlaceOf(QDialog& window, QWidget* desk)
{
    desk->hide();
    const int result = window.exec();
    desk->show();
    return result;
}

// Commits the booking made from a takings window; only then do its receipts, the change on the
// pole display and the cash drawer go out. The last commit ends the receipts' reading.
template <class Form> void commitBooking(Form& form)
{
    mainDatabase.commit();
    form.bookingCommitted();
    mainDatabase.commit();
}

} // namespace

namespace FrontDesk {

void packageBuy(QWidget* desk, dbReference<Member> member)
{
    TPackageBuyForm form(TakingsMode::newRecord, desk);
    if (!runAction(desk, [&] { form.preparePackageBuy(member); }))
        return;
    desk->hide();
    if (form.exec() == mrOk) {
        runAction(desk, [&] {
            const QString refusal = bookPackageBuy(form.memberRef, form.packageNumber(),
                [&form](PackageBuy& purchase) { form.readPackageBuy(purchase); });
            if (!refusal.isEmpty()) {
                infoBox(refusal, desk);
                return;
            }
            commitBooking(form);
        });
    }
    desk->show();
}

void sale(QWidget* desk, dbReference<Member> member)
{
    TSaleForm form(TakingsMode::newRecord, desk);
    form.prepareSale(member);
    if (execInPlaceOf(form, desk) != mrOk)
        return;
    bookSale([&form](Sale& sale) { form.readSale(sale); });
    commitBooking(form);
}

void productSale(QWidget* desk, dbReference<Member> member, bool atMemberPrices)
{
    TProductSaleForm form(TakingsMode::newRecord, desk);
    if (!runAction(desk, [&] {
            form.isMember = atMemberPrices;
            form.prepareProductSale(member);
        }))
        return;
    desk->hide();
    if (form.exec() == mrOk) {
        runAction(desk, [&] {
            bookProductSale([&form](ProductSale& sale) { form.readProductSale(sale); }, form.saleLines());
            commitBooking(form);
        });
    }
    desk->show();
}

void discountUse(QWidget* desk, dbReference<Member> member)
{
    TDiscountUseForm dialog(desk);
    dialog.prepareDiscountUse(member);
    if (execInPlaceOf(dialog, desk) != mrOk)
        return;
    DiscountUse use;
    dialog.readDiscountUse(use);
    insert(use);
    mainDatabase.commit();
}

void beautyUse(QWidget* desk, dbReference<Member> member)
{
    TBeautyUseForm dialog(desk);
    dialog.prepareBeautyUse(member);
    if (execInPlaceOf(dialog, desk) != mrOk)
        return;
    BeautyUse use;
    dialog.readBeautyUse(use);
    use.complete = false;
    insert(use);
    mainDatabase.commit();
}

std::optional<SharedPackageChosen> packageUse(QWidget* desk, dbReference<Member> member)
{
    TPackageUseForm form(desk);
    form.preparePackageUse(member);
    desk->hide();
    int result = mrCancel;
    if (form.hasOwnPackages()) {
        result = form.exec();
    } else if (form.hasSharedPackages()) {
        form.showSharedOnly();
        result = form.exec();
    } else {
        infoBox("這會員沒有可用的套票.", desk);
    }
    desk->show();
    if (result == mrYes)
        return SharedPackageChosen { form.chosenShareOwner(), !form.hasOwnPackages() };
    if (result != mrOk)
        return std::nullopt;
    PackageUse use;
    form.readPackageUse(use);
    bookPackageUse(form.chosenPurchase(), use);
    mainDatabase.commit();
    runStartupDailyBackup(desk);
    return std::nullopt;
}

} // namespace FrontDesk
