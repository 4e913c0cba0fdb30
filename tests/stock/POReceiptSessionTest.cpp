#include "stock/TPOReceiptForm.h"

#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "platform/StringGrid.h"
#include "stock/TPOForm.h"
#include "support/LayoutSession.h"
#include "support/PrivateCupsServer.h"
#include "support/RecordBuilders.h"
#include "support/ScriptedFileDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// The purchase-order layout driven as a shop designs its order form, then an order printed with
// it: every step as the user takes it, with what is shown, printed and stored written down after
// it.
class POReceiptSession : public LayoutSessionTest<TPOReceiptForm> {
protected:
    // As the purchase-order list opens it.
    TPOReceiptForm* open() override
    {
        form = std::make_unique<TPOReceiptForm>();
        form->loadPOLayout(0);
        form->refreshClick();
        ui::showWindow(form.get());
        return form.get();
    }
    void noteWindow() override
    {
        LayoutSessionTest::noteWindow();
        QStringList widths;
        for (int width : form->table()->columnWidths())
            widths << QString::number(width);
        session.note(QStringLiteral("  table of %1 rows, widths %2")
                         .arg(form->table()->rowCount())
                         .arg(widths.join(u' ')));
    }

    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        LayoutSessionTest::TearDown();
    }
};

} // namespace

TEST_F(POReceiptSession, AShopDesignsItsOrderFormAndPrintsAnOrder)
{
    SocketPrinter printer;
    PrivateCupsServer server(
        { { "Office", printer.deviceUri() }, { "Orders", printer.deviceUri() } }, "Office");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    setCurrentTimeForTesting(makeDbDateTime(2024, 3, 20, 15, 0, 0).stamp);
    KesraBuffer texts;
    POReceiptSetup stored = designedPOSetup(texts);
    stored.chinese = "美麗坊";
    stored.english = "Beauty Corner";
    stored.address = "九龍彌敦道1號\r\n電話 2345 6789";
    stored.title = "訂貨單";
    stored.printer = "Orders";
    stored.row = 3;
    insert(stored);
    mainDatabase.commit();

    session.step("opened as the purchase-order list opens it");
    open();
    noteWindow();
    EXPECT_EQ(child<QComboBox>(form.get(), "printer")->currentText(), "Orders");

    session.step("boxes typed, F5");
    type("row", "2");
    type("chinese", "美麗坊美容中心");
    type("titleTop", "38");
    press(Qt::Key_F5);
    noteWindow();
    EXPECT_EQ(form->table()->rowCount(), 3) << "as many rows as a page prints";

    wrongBoxesStep({ "chineseTop", "abc" }, { "pageHeight", "x" }, "pageHeight", server);

    session.step("boxes mended, F11");
    type("chineseTop", "12");
    type("pageHeight", "150");
    press(Qt::Key_F11);
    session.notePrintJob(printer, server, data.file("sample.pdf"));
    session.noteSample(form.get());

    session.step("a picture chosen");
    QImage logo(96, 48, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(data.file("logo.bmp"), "BMP"));
    {
        ScriptedFileDialogs files;
        files.pick(data.file("logo.bmp"));
        click("imageButton");
    }
    noteWindow();

    session.step("the sign-off's font chosen, the table's dialog cancelled after a row height typed");
    fontAnswer = ChosenFont { italicSerif(18), QColor(Qt::blue) };
    click("signFont");
    noteFontAsked(true);
    type("tableHeight", "24");
    fontAnswer = std::nullopt;
    click("tableFont");
    noteFontAsked(false);
    noteWindow();

    session.step("a column widened, the office printer chosen");
    form->table()->setColWidth(1, 260);
    auto* printers = child<QComboBox>(form.get(), "printer");
    printers->setCurrentIndex(printers->findText("Office"));
    press(Qt::Key_F5);
    noteWindow();

    session.step("zoomed in with F8 twice, out with F9 three times");
    press(Qt::Key_F8);
    press(Qt::Key_F8);
    session.noteSample(form.get());
    for (int step = 0; step < 3; ++step)
        press(Qt::Key_F9);
    session.noteSample(form.get());
    EXPECT_EQ(form->zoom(), 50);

    helpStep("a4.htm");

    narrowPageStep();

    session.step("page mended, Esc, the list commits");
    type("pageWidth", "200");
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    form.reset();
    mainDatabase.commit();
    session.noteRows("POReceiptSetup");
    session.noteRows("ColWidth");

    session.step("an order of three lines printed from the order window");
    records::product({ .id = "P1", .name = "面霜", .purchasePrice = 10 });
    records::product({ .id = "P2", .name = "Toner", .purchasePrice = 2.5 });
    records::product({ .id = "P3", .name = "洗面乳", .purchasePrice = 48 });
    records::orderCategory("Main", "現金", false);
    mainDatabase.commit();
    TPOForm window;
    for (const auto& [product, quantity] : { std::pair { "P1", 3 }, { "P2", 4 }, { "P3", 1 } }) {
        child<TALEdit>(&window, "quantity")->setText(QString::number(quantity));
        TALEdit* number = child<TALEdit>(&window, "productId");
        number->setText(product);
        ui::pressKey(number, Qt::Key_Return);
    }
    window.setOrderNumber("1234");
    window.printAction()->trigger();
    session.notePrintJob(printer, server, data.file("order1.pdf"));
    session.notePrintJob(printer, server, data.file("order2.pdf"));
    EXPECT_EQ(server.jobs().size(), 3);
}
