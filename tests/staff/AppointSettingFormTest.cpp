#include "AppointmentTest.h"

#include "controls/ALEdit.h"
#include "staff/TAppointSettingForm.h"
#include "support/BackOfficeNumberBoxes.h"
#include "support/StoredRecords.h"

namespace {

using AppointSettingForm = AppointmentTest;

TEST_F(AppointSettingForm, ClosingRefusesABoxThatMakesNoSlotAndStoresNothing)
{
    std::unique_ptr<TAppointSettingForm> form;
    auto refusal = [&form](TALEdit* (TAppointSettingForm::*box)() const) {
        return NumberBoxRefusal { .message = "數值錯誤.",
            .freshBox =
                [&form, box] {
                    form = std::make_unique<TAppointSettingForm>();
                    ui::showWindow(form.get());
                    return ((*form).*box)();
                },
            .save = [&form] { form->reject(); },
            .nothingStored =
                [&form] {
                    EXPECT_TRUE(form->isVisible()) << "the window stays open";
                    EXPECT_EQ(countOf<Setting>(), 0);
                } };
    };
    expectNumbersRefused(dialogs, hostileNumberTexts, refusal(&TAppointSettingForm::minute));
    expectNumbersRefused(
        dialogs, { "", "25:61", "9:00", "abc", "09:00:00" }, refusal(&TAppointSettingForm::fromTime));
    expectNumbersRefused(dialogs, { "", "08:00", "48:00", "1e1" }, refusal(&TAppointSettingForm::toTime));

    form = std::make_unique<TAppointSettingForm>();
    form->minute()->setText("45");
    form->reject();
    ASSERT_EQ(countOf<Setting>(), 1);
    EXPECT_EQ(allRecords<Setting>()[0].minute, 45);
}

} // namespace
