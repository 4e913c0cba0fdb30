#include "members/BuyerBoxes.h"

#include "controls/ALEdit.h"
#include "data/dbCursor.h"

void showBuyer(dbReference<Member> member, TALEdit* number, TALEdit* name, QWidget* vipLabel)
{
    dbCursor<Member> members;
    const Member* buyer = members.at(member);
    if (!buyer) {
        number->setText(QStringLiteral("非會員"));
        name->clear();
        return;
    }
    number->setText(QString::fromUtf8(buyer->id));
    name->setText(QString::fromUtf8(buyer->chinese));
    vipLabel->setVisible(buyer->vip);
}
