#pragma once

#include "data/MemberRecords.h"

class QWidget;
class TALEdit;

// The member a takings window is for, in its boxes: the member number, the Chinese name and the
// "VIP 會員" label (shown for a VIP). Without a member (a stored record that has none) the number
// reads "非會員" and the name is empty.
void showBuyer(dbReference<Member> member, TALEdit* number, TALEdit* name, QWidget* vipLabel);
