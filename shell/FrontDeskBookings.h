#pragma once

#include "data/MemberRecords.h"

#include <QString>
#include <optional>

class QWidget;

// What the front desk books for a member: each window opens in place of the main window `desk`
// (hidden while it is open) and what it returns is booked and committed. The takings windows send
// out their receipts, the change on the pole display and the cash drawer only after the commit
// has succeeded; a booking that fails is told in Chinese by the action guard and sends nothing.
// Each runs inside the main window's action guard.
namespace FrontDesk {

// F3: a package purchase; a number the member has already is refused.
void packageBuy(QWidget* desk, dbReference<Member> member);
// F5: a single sale.
void sale(QWidget* desk, dbReference<Member> member);
// F6: a product sale, at member prices or not.
void productSale(QWidget* desk, dbReference<Member> member, bool atMemberPrices);
// F8: a discount use.
void discountUse(QWidget* desk, dbReference<Member> member);
// F9: beauty goods handed over later (not yet complete).
void beautyUse(QWidget* desk, dbReference<Member> member);

// A shared package double-clicked in the package use window: its owner's number, and whether the
// member had only shared packages to use.
struct SharedPackageChosen {
    QString ownerNumber;
    bool sharedOnly = false;
};
// F4: a package use, booked and committed on OK, then the daily backup; the window shows only the
// shared packages when the member has none of its own, and says "這會員沒有可用的套票." when there are
// none at all. A double click on a shared package is returned for the caller to find its owner.
std::optional<SharedPackageChosen> packageUse(QWidget* desk, dbReference<Member> member);

} // namespace FrontDesk
