#include "sales/TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/FileContents.h"
#include "support/LayoutSession.h"
#include "support/LayoutWindowTest.h"
#include "support/PrivateCupsServer.h"
#include "support/StoredRecords.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// The receipt layout driven as a shop designs its receipt: every step as the user takes it (typing,
// keys, buttons, the font dialog, the printer box), with what is shown, printed and stored written
// down after it.
class POSReceiptSession : public LayoutWindowTest<TPOSReceiptForm> {
protected:
    // As the settings window opens it: the sample drawn before the window shows.
    TPOSReceiptForm* open() override
    {
        form = std::make_unique<TPOSReceiptForm>();
        form->refreshClick();
        ui::showWindow(form.get());
        return form.get();
    }
    void click(const char* button) const { child<QAbstractButton>(form.get(), button)->click(); }
    QString boxText(const char* box) const { return child<QLineEdit>(form.get(), box)->text(); }
    void noteWindow()
    {
        session.noteBoxes(form.get());
        session.noteSample(form.get());
    }

    LayoutSession session { dialogs };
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

    session.step("two wrong boxes: F5, then F11");
    type("tableTop", "x");
    type("idWidth", "y");
    dialogs.info("數值錯誤.");
    press(Qt::Key_F5);
    noteWindow();
    dialogs.info("數值錯誤.");
    press(Qt::Key_F11);
    session.noteFocus();
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(form.get(), "tableTop")) << "the first box read";
    EXPECT_TRUE(server.jobs().isEmpty()) << "nothing printed";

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
    session.note(
        QStringLiteral("  asked from %1 in %2")
            .arg(fontsAsked.last().font.toString(), fontsAsked.last().colour.value_or(QColor()).name()));
    noteWindow();

    session.step("the foot's left typed, its font dialog cancelled");
    type("footLeft", "20");
    fontAnswer = std::nullopt;
    click("footFont");
    session.note(QStringLiteral("  asked from %1").arg(fontsAsked.last().font.toString()));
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

    session.step("help");
    QDir(data.path()).mkpath("help");
    ASSERT_TRUE(writeFileBytes(data.file("help/pos.htm"), {}));
    click("helpButton");
    ASSERT_EQ(openedUrls.size(), 1);
    session.note(QStringLiteral("  opened %1").arg(QFileInfo(openedUrls[0].toLocalFile()).fileName()));

    session.step("Esc with a page too narrow");
    type("pageWidth", "24.5");
    dialogs.info("數值錯誤.");
    press(Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    session.noteFocus();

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
