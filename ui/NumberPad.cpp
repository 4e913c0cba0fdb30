#include "ui/NumberPad.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "ui/TNumPadForm.h"

bool typeOnNumberPad(TALEdit* box, QWidget* owner)
{
    TNumPadForm pad(owner);
    if (pad.exec() != mrOk)
        return false;
    box->setText(pad.num()->text());
    return true;
}
