#include "members/BuyerBoxes.h"

#include "controls/ALEdit.h"
#include "data/dbDatabase.h"

void showBuyer(dbReference<Member> member, TALEdit* number, TALEdit* name, QWidget* vipLabel)
{
    // The three columns shown, not the whole member.
    dbQuery shown;
    shown = "SELECT id, chinese, vip FROM Member WHERE _oid=", member;
    const dbRow buyer = dbCurrentDatabase().selectRow(shown);
    if (buyer.size() == 0) {
        number->setText(QStringLiteral("非會員"));
        name->clear();
        return;
    }
    number->setText(QString::fromStdString(buyer.text(0)));
    name->setText(QString::fromStdString(buyer.text(1)));
    vipLabel->setVisible(buyer.integer(2) != 0);
}
