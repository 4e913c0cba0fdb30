#include "AppointmentTest.h"

#include "controls/ALEdit.h"
#include "staff/TAppointSettingForm.h"
#include "support/HostileNumbers.h"
#include "support/StoredRecords.h"

namespace {

using AppointSettingForm = AppointmentTest;

TEST_F(AppointSettingForm, ClosingRefusesABoxThatMakesNoSlotAndStoresNothing)
{
    std::unique_ptr<TAppointSettingForm> form;
    const RefusalRun closing { .window =
                                   [&form] {
                                       form = std::make_unique<TAppointSettingForm>();
                                       ui::showWindow(form.get());
                                       return form.get();
                                   },
        .save = [&form] { form->reject(); },
        .nothingDone =
            [&form] {
                EXPECT_TRUE(form->isVisible()) << "the window stays open";
                EXPECT_EQ(countOf<Setting>(), 0);
            } };
    expectHostileTextsRefused(dialogs, { "minute", "數值錯誤.", true }, closing);
    expectHostileTextsRefused(dialogs,
        { .name = "fromTime", .message = "數值錯誤.", .texts = { "", "25:61", "9:00", "abc", "09:00:00" } },
        closing);
    expectHostileTextsRefused(dialogs,
        { .name = "toTime", .message = "數值錯誤.", .texts = { "", "08:00", "48:00", "1e1" } }, closing);

    form = std::make_unique<TAppointSettingForm>();
    form->minute()->setText("45");
    form->reject();
    ASSERT_EQ(countOf<Setting>(), 1);
    EXPECT_EQ(allRecords<Setting>()[0].minute, 45);
}

} // namespace
