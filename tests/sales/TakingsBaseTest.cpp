#include "FrontDeskOutputs.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "sales/ReceiptBuilder.h"
#include "sales/TTakingsBaseForm.h"
#include "staff/Employees.h"
#include "support/DatabaseWindowTest.h"
#include "ui/FigureBoxes.h"

#include <QAction>
#include <QComboBox>
#include <optional>

namespace {

// The least a takings window writes: the widgets its form would name, one setup, and its
// description of what it shows; the base does the rest.
class SampleTakings : public TTakingsBaseForm {
public:
    explicit SampleTakings(TakingsMode mode)
        : TTakingsBaseForm(mode, nullptr)
    {
        for (QAction* action : { form.saveAction, form.cancelAction, form.printAction, form.helpAction })
            addAction(action);
        setUpTakings(form,
            { .cancelButton = cancelButton,
                .receivedLabel = receivedLabel,
                .employeeRole = RoleFilter::sale,
                .helpPage = {},
                .dueRefusal = QStringLiteral("金額錯誤."),
                .receivedRefusal = QStringLiteral("金額錯誤.") });
    }

    // The total due, as the window shows it.
    void due(double amount)
    {
        showAmount(form.totalAmount, amount);
        refreshPayment();
    }

    // How often the base asked for the description, and whether the window's own checks refuse a
    // save.
    int asked = 0;
    bool refuses = false;

    struct Form {
        QWidget* window;
        TXiButton* saveButton = new TXiButton(window);
        QAction* saveAction = new QAction(window);
        QAction* cancelAction = new QAction(window);
        TXiButton* printButton = new TXiButton(window);
        QAction* printAction = new QAction(window);
        TXiButton* helpButton = new TXiButton(window);
        QAction* helpAction = new QAction(window);
        QComboBox* payment = new QComboBox(window);
        TALEdit* totalAmount = new TALEdit(window);
        TALEdit* receive = new TALEdit(window);
        TALEdit* change = new TALEdit(window);
        TALEdit* employeeId = new TALEdit(window);
        TALEdit* employee = new TALEdit(window);
        TXiButton* selectEmployeeButton = new TXiButton(window);
    } form { this };
    TXiButton* cancelButton = new TXiButton(this);
    TLabel3D* receivedLabel = new TLabel3D(this);

private:
    static void drawTotal(ReceiptBuilder& receipt, const QString& total)
    {
        receipt.buildReceipt(std::nullopt, QStringLiteral("1/1/2024"), QStringLiteral("編號: 1"), QString());
        receipt.beginLines();
        receipt.totalLabel(QStringLiteral("應收:"));
        receipt.amount(total);
        receipt.endLines();
        receipt.finish();
    }

    Takings takings(TakingsStep step) override
    {
        ++asked;
        std::optional<Refusal> refusal;
        if (step == TakingsStep::save && refuses)
            refusal = Refusal { QStringLiteral("不能儲存.") };
        return { refusal, receiptOf(form.totalAmount->text(), drawTotal) };
    }
};

class TakingsBase : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        Payment cash;
        cash.method = "現金";
        insert(cash);
        mainDatabase.commit();
        outputs = std::make_unique<FrontDeskOutputs>(2);
        ASSERT_TRUE(outputs->running()) << outputs->failure().toStdString();
    }
    void TearDown() override
    {
        outputs.reset();
        DatabaseWindowTest::TearDown();
    }

    std::unique_ptr<FrontDeskOutputs> outputs;
};

// What the caller states decides the buttons, whether the save closes, and the receipts a booking
// prints; the base asks its window once for each save, print and booking, however many copies.
TEST_F(TakingsBase, TheCallersModeDecidesButtonsSaveAndReceipts)
{
    struct Case {
        TakingsMode mode;
        bool printButton, saveButton, saves;
        int receipts;
    };
    const Case cases[] = {
        { TakingsMode::newRecord, false, true, true, 2 },
        { TakingsMode::change, true, true, true, 0 },
        { TakingsMode::view, false, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SampleTakings window(c.mode);
        ui::showWindow(&window);
        EXPECT_EQ(window.form.printButton->isVisibleTo(&window), c.printButton);
        EXPECT_EQ(window.form.saveButton->isVisibleTo(&window), c.saveButton);
        window.due(120);
        ui::pressKey(window.form.receive, Qt::Key_Return);
        outputs->displayed();

        window.refuses = true;
        if (c.saves)
            dialogs.info("不能儲存.");
        window.form.saveAction->trigger();
        EXPECT_EQ(window.result(), 0);
        window.refuses = false;
        window.form.saveAction->trigger();
        EXPECT_EQ(window.result(), c.saves ? mrOk : 0);
        EXPECT_EQ(window.asked, c.saves ? 2 : 0) << "a view is not asked to save";

        window.asked = 0;
        window.form.printAction->trigger();
        EXPECT_EQ(window.asked, 1);
        EXPECT_EQ(outputs->receipts(), 1) << "F11 prints in every mode";
        if (c.saves) {
            window.asked = 0;
            window.bookingCommitted();
            EXPECT_EQ(window.asked, c.receipts > 0 ? 1 : 0);
            EXPECT_EQ(outputs->receipts(), 1 + c.receipts);
            EXPECT_EQ(outputs->drawerKicks(), QByteArray("\x07")) << "Enter confirmed the amount received";
        }
        outputs.reset();
        outputs = std::make_unique<FrontDeskOutputs>(2);
    }
}

} // namespace
