#include "backup/TBackupForm.h"
#include "controls/ModalResult.h"
#include "controls/RadioGroup.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "devices/PosDevices.h"
#include "devices/TSystemForm.h"
#include "members/TMemberListForm.h"
#include "packages/TBeautyListForm.h"
#include "packages/TDiscountListForm.h"
#include "packages/TDiscountUseListForm.h"
#include "packages/TPackageBuyListForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TPackageUseListForm.h"
#include "packages/TServiceListForm.h"
#include "reports/TReportForm.h"
#include "sales/TPOSReceiptForm.h"
#include "sales/TPaymentListForm.h"
#include "sales/TPrintSettingForm.h"
#include "sales/TProductSaleListForm.h"
#include "sales/TSaleListForm.h"
#include "shell/TSettingForm.h"
#include "staff/EmployeeRights.h"
#include "staff/TEmployeeListForm.h"
#include "stock/TPOListForm.h"
#include "stock/TProductListForm.h"
#include "stock/TSupplierListForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/StoredRecords.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <type_traits>

namespace {

// The hub's button for each right, in bit order.
const char* const rightButtons[permissionCount]
    = { "memberButton", "BitBtn3", "employeeButton", "productButton", "BitBtn1", "BitBtn5", "BitBtn6",
          "BitBtn2", "productSaleButton", "useDiscountButton", "beautyButton", "BitBtn4", "paymentButton",
          "reportButton", "backupButton", "supplierButton", "poButton", "printBackButton", "systemButton" };

// The window an opener showed: null again once it is destroyed.
struct Shown {
    bool seen = false;
    QPointer<QWidget> window;
};

using ExpectWindow = std::function<std::shared_ptr<ModalHandle>(TSettingForm* hub, Shown& shown)>;

// The next modal window must be a W owned by the hub, in list mode when it is a list; it is closed.
template <class W> ExpectWindow opens(std::function<void(W*)> check = {})
{
    return [check](TSettingForm* hub, Shown& shown) {
        return onNextModal<W>([hub, check, &shown](W* window) {
            shown = { true, window };
            EXPECT_EQ(window->parentWidget(), hub);
            if constexpr (std::is_base_of_v<TListBaseForm, W>) {
                EXPECT_FALSE(window->isPicker()) << "list mode";
            }
            if (check)
                check(window);
            window->reject();
        });
    };
}

struct Opener {
    const char* button;
    int right;
    ExpectWindow expect;
};

class SettingForm : public DatabaseWindowTest {
protected:
    void TearDown() override
    {
        decimalPlaces = savedDecimals;
        drawerPort = 0;
        displayPort = 0;
        DatabaseWindowTest::TearDown();
    }

    // The hub shown with the rights given.
    std::unique_ptr<TSettingForm> showHub(int4 rights)
    {
        auto hub = std::make_unique<TSettingForm>();
        hub->enableRights(rights);
        ui::showWindow(hub.get());
        return hub;
    }

    // The names of the hub's buttons a user can press.
    static QStringList enabledButtons(const TSettingForm& hub)
    {
        QStringList names;
        for (const TXiButton* button : hub.findChildren<TXiButton*>())
            if (button->isEnabled())
                names.append(button->objectName());
        names.sort();
        return names;
    }

    const int savedDecimals = decimalPlaces;
};

} // namespace

TEST_F(SettingForm, EachRightEnablesItsOwnOpenerOnly)
{
    auto hub = showHub(0);
    EXPECT_EQ(hub->windowTitle(), "系統設定");
    EXPECT_EQ(enabledButtons(*hub), QStringList({ "exitButton", "helpButton" }));

    for (int right = 0; right < permissionCount; ++right) {
        hub->enableRights(permissionBits[right]);
        QStringList expected = { "exitButton", "helpButton" };
        expected.append(rightButtons[right]);
        // The member-card print set-up stands beside the receipt layout, under the same right.
        if (right == 17)
            expected.append("memberCardButton");
        expected.sort();
        EXPECT_EQ(enabledButtons(*hub), expected) << "right " << right;
    }

    hub->enableRights(allPermissions);
    QStringList every = { "exitButton", "helpButton", "memberCardButton" };
    for (const char* name : rightButtons)
        every.append(name);
    every.sort();
    EXPECT_EQ(enabledButtons(*hub), every);
}

TEST_F(SettingForm, EveryOpenerShowsItsWindowOwnedByTheHubAndDestroysIt)
{
    const Opener openers[] = {
        { "memberButton", 0, opens<TMemberListForm>() },
        { "BitBtn3", 1, opens<TServiceListForm>([](TServiceListForm* list) {
             EXPECT_TRUE(list->selectButton()->isHidden()) << "a list, not a picker";
         }) },
        { "employeeButton", 2,
            opens<TEmployeeListForm>([](TEmployeeListForm* list) { EXPECT_EQ(list->roleFilter, 0); }) },
        { "productButton", 3, opens<TProductListForm>() },
        { "BitBtn1", 4, opens<TPackageListForm>() },
        { "BitBtn5", 5, opens<TPackageBuyListForm>() },
        { "BitBtn6", 6, opens<TPackageUseListForm>() },
        { "BitBtn2", 7, opens<TSaleListForm>() },
        { "productSaleButton", 8, opens<TProductSaleListForm>() },
        { "useDiscountButton", 9, opens<TDiscountUseListForm>() },
        { "beautyButton", 10, opens<TBeautyListForm>() },
        { "BitBtn4", 11, opens<TDiscountListForm>() },
        { "paymentButton", 12, opens<TPaymentListForm>() },
        { "reportButton", 13, opens<TReportForm>() },
        { "backupButton", 14, opens<TBackupForm>() },
        { "supplierButton", 15, opens<TSupplierListForm>() },
        { "poButton", 16, opens<TPOListForm>() },
        { "printBackButton", 17, opens<TPOSReceiptForm>() },
        { "memberCardButton", 17, opens<TPrintSettingForm>() },
        { "systemButton", 18, opens<TSystemForm>() },
    };
    for (const Opener& opener : openers) {
        auto hub = showHub(permissionBits[opener.right]);
        Shown shown;
        auto handle = opener.expect(hub.get(), shown);
        QTest::mouseClick(hub->button(opener.button), Qt::LeftButton);
        EXPECT_TRUE(handle->done) << opener.button;
        EXPECT_TRUE(shown.seen) << opener.button;
        EXPECT_TRUE(shown.window.isNull()) << opener.button << ": destroyed after it closed";
        EXPECT_TRUE(hub->isVisible()) << opener.button;
    }
}

TEST_F(SettingForm, KeysOfTheOpenersAndTheAlwaysEnabledOnes)
{
    QDir(folder.path()).mkpath("help");
    QFile page(folder.file("help/setting.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    auto hub = showHub(permissionBits[0]);
    Shown shown;
    auto members = opens<TMemberListForm>()(hub.get(), shown);
    ui::pressShortcut(hub.get(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(members->done);
    ui::showWindow(hub.get()); // the window manager activates it again

    {
        NoOtherModal none;
        for (Qt::Key key : { Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F11 })
            ui::pressShortcut(hub.get(), QKeySequence(key));
    }

    ui::pressShortcut(hub.get(), QKeySequence(Qt::Key_F1));
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0].toLocalFile(), folder.file("help/setting.htm"));

    // The clearing answers to its key whatever the rights, and refuses all but every right.
    dialogs.info("沒有使用這功能的權限.");
    ui::pressShortcut(hub.get(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    EXPECT_EQ(dialogs.said(), QStringList({ "沒有使用這功能的權限." }));

    ui::pressShortcut(hub.get(), QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(hub->isVisible());
    EXPECT_EQ(hub->result(), mrCancel);

    hub = showHub(allPermissions);
    dialogs.confirm(false, "清除所有交易資料.");
    ui::pressShortcut(hub.get(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(SettingForm, DeviceSettingsAreStoredOnOkOnly)
{
    auto hub = showHub(permissionBits[18]);
    auto choose = [&hub](int drawer, int display, bool ok) {
        auto device = onNextModal<TSystemForm>([=](TSystemForm* window) {
            window->drawer()->setItemIndex(drawer);
            window->display_port()->setItemIndex(display);
            if (ok)
                window->YesActionExecute();
            else
                window->NoActionExecute();
        });
        QTest::mouseClick(hub->button("systemButton"), Qt::LeftButton);
        EXPECT_TRUE(device->done);
    };
    choose(3, 2, true);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    std::vector<SystemConfig> rows = allRecords<SystemConfig>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].drawer, 3);
    EXPECT_EQ(rows[0].display, 2);

    choose(5, 6, false);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "rolled back";
    rows = allRecords<SystemConfig>();
    EXPECT_EQ(rows[0].drawer, 3);
    EXPECT_EQ(rows[0].display, 2);
    EXPECT_EQ(drawerPort, 3);
    EXPECT_EQ(displayPort, 2);
}

TEST_F(SettingForm, ReceiptLayoutDecimalsApplyAtOnce)
{
    decimalPlaces = 2;
    auto hub = showHub(permissionBits[17]);
    auto layout = onNextModal<TPOSReceiptForm>([](TPOSReceiptForm* window) {
        EXPECT_NE(window->shownSample(), nullptr) << "the sample is drawn before it shows";
        window->dec_len()->setCurrentIndex(1);
        window->exitActionExecute();
    });
    QTest::mouseClick(hub->button("printBackButton"), Qt::LeftButton);
    ASSERT_TRUE(layout->done);
    EXPECT_EQ(decimalPlaces, 1);
    EXPECT_EQ(formatDecimals(1234.56), "1234.6");
    EXPECT_EQ(allRecords<POSReceiptSetup>().at(0).dec_len, 1);
}
