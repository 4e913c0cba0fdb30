#include "sales/TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/LayoutSession.h"
#include "support/PrivateCupsServer.h"
#include "support/StoredRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The receipt layout driven as a shop designs its receipt: every step as the user takes it (typing,
// keys, buttons, the font dialog, the printer box), with what is shown, printed and stored written
// down after it.
class POSReceiptSession : public LayoutSessionTest<TPOSReceiptForm> {
protected:
    // As the settings window opens it: the sample drawn before the window shows.
    TPOSReceiptForm* open() override
    {
        form = std::make_unique<TPOSReceiptForm>();
        form->refreshClick();
        ui::showWindow(form.get());
        return form.get();
    }
    QString boxText(const char* box) const { return child<QLineEdit>(form.get(), box)->text(); }
};

} // namespace

TEST_F(POSReceiptSession, AShopDesignsItsReceipt)
{
    SocketPrinter printer;
    PrivateCupsServer server(
        { { "Office", printer.deviceUri() }, { "Receipt", printer.deviceUri() } }, "Office");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    KesraBuffer texts;
    POSReceiptSetup stored = designedReceiptSetup(texts);
    stored.chinese = "美麗坊";
    stored.english = "Beauty Corner";
    stored.title = "發票";
    stored.printer = "Receipt";
    stored.tableTop = 35;
    stored.dec_len = 2;
    stored.autoPrintCount = 1;
    insert(stored);
    mainDatabase.commit();

    session.step("opened as the settings window opens it");
    open();
    noteWindow();
    EXPECT_EQ(boxText("title"), "發票");
    EXPECT_EQ(child<QComboBox>(form.get(), "printer")->currentText(), "Receipt");

    session.step("boxes typed, F5");
    type("charCount", "9");
    type("title", "收據存根");
    type("englishTop", "8");
    press(Qt::Key_F5);
    noteWindow();
    EXPECT_EQ(boxText("charCount"), "10") << "the sample raises the line length";

    wrongBoxesStep({ "tableTop", "x" }, { "idWidth", "y" }, "tableTop", server);

    session.step("boxes mended, F11 on the roll");
    type("tableTop", "36");
    type("idWidth", "45");
    press(Qt::Key_F11);
    session.notePrintJob(printer, server, data.file("roll.pdf"));
    session.noteSample(form.get());

    session.step("A4 ticked and the office printer chosen, F11");
    child<QCheckBox>(form.get(), "a4")->click();
    auto* printers = child<QComboBox>(form.get(), "printer");
    printers->setCurrentIndex(printers->findText("Office"));
    press(Qt::Key_F11);
    session.notePrintJob(printer, server, data.file("a4.pdf"));
    EXPECT_EQ(server.jobs().size(), 2);

    session.step("the title's font chosen");
    fontAnswer = ChosenFont { italicSerif(30), QColor(Qt::red) };
    click("titleFont");
    ASSERT_EQ(fontsAsked.size(), 1);
    noteFontAsked(true);
    noteWindow();

    session.step("the foot's left typed, its font dialog cancelled");
    type("footLeft", "20");
    fontAnswer = std::nullopt;
    click("footFont");
    noteFontAsked(false);
    noteWindow();

    session.step("the table's font chosen");
    QFont bold(QStringLiteral("Noto Sans CJK HK"));
    bold.setPointSize(9);
    bold.setBold(true);
    fontAnswer = ChosenFont { bold, QColor(Qt::darkBlue) };
    click("tableFont");
    noteWindow();

    session.step("zoomed in twice, out three times");
    click("zoomIn");
    click("zoomIn");
    session.noteSample(form.get());
    for (int step = 0; step < 3; ++step)
        click("zoomOut");
    session.noteSample(form.get());
    EXPECT_EQ(form->zoom(), 90);

    helpStep("pos.htm");

    narrowPageStep();

    session.step("page mended, decimals chosen, Esc");
    type("pageWidth", "58");
    child<QComboBox>(form.get(), "dec_len")->setCurrentIndex(0);
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    mainDatabase.rollback();
    session.noteRows("POSReceiptSetup");
    forEachRecord<POSReceiptSetup>([](const POSReceiptSetup& row) {
        EXPECT_STREQ(row.title, "收據存根");
        EXPECT_EQ(row.pageWidth, 58);
        EXPECT_EQ(row.charCount, 10);
        EXPECT_EQ(row.dec_len, 0);
        EXPECT_TRUE(row.a4);
        EXPECT_STREQ(row.printer, "Office");
        EXPECT_EQ(QColor::fromRgb(QRgb(row.titleColor)), QColor(Qt::red));
    });

    session.step("opened again and closed unchanged");
    open();
    noteWindow();
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    mainDatabase.rollback();
    session.noteRows("POSReceiptSetup");
}
