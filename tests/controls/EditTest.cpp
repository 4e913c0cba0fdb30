#include "controls/ALEdit.h"
#include "controls/umEdit.h"

#include "support/QtPrinters.h"
#include "support/UiActions.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three fields in a row, as on a window.
struct EditWindow : ::testing::Test {
    QWidget window;
    TALEdit* first = new TALEdit(&window);
    TALEdit* second = new TALEdit(&window);
    TALEdit* third = new TALEdit(&window);

    void SetUp() override
    {
        first->setGeometry(10, 10, 100, 22);
        second->setGeometry(10, 40, 100, 22);
        third->setGeometry(10, 70, 100, 22);
        ui::showWindow(&window);
        first->setFocus();
    }
};

TEST_F(EditWindow, FocusShowsTheFocusColourWithTheTextSelectedAndLeavingRestoresTheColourOfEntry)
{
    second->setText("1234");
    second->SetColor(Qt::cyan);
    ui::pressKey(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->Color(), QColor(0xED, 0xF0, 0x7D));
    EXPECT_EQ(second->selectedText(), "1234");
    second->SetColor(Qt::red); // changed by the program while focused
    ui::pressKey(second, Qt::Key_Tab);
    EXPECT_EQ(second->Color(), QColor(Qt::cyan));
}

TEST_F(EditWindow, AReadOnlyFieldKeepsItsColourAndSendsNoEnterOrExit)
{
    second->setReadOnly(true);
    QSignalSpy entered(second, &TALEdit::OnEnter), exited(second, &TALEdit::OnExit);
    ui::pressKey(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->Color(), QColor(Qt::white));
    ui::pressKey(second, Qt::Key_Tab);
    EXPECT_EQ(entered.size(), 0);
    EXPECT_EQ(exited.size(), 0);
}

TEST_F(EditWindow, LineBreaksNeverEnterTheTextAndPastingCleansTheClipboard)
{
    QApplication::clipboard()->setText("12\r\n34");
    ui::pressKey(first, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(first->text(), "1234");
    EXPECT_EQ(QApplication::clipboard()->text(), "1234");
    first->setText("ab\ncd");
    EXPECT_EQ(first->text(), "abcd");
    static_cast<QLineEdit*>(first)->setText("x\ny");
    EXPECT_EQ(first->text(), "xy");
}

TEST_F(EditWindow, EnterMovesOnUnlessAKeyHandlerDecides)
{
    ui::pressKey(first, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());

    int enters = 0;
    second->setOnKeyPress([&](QChar& key) {
        if (key == QChar(13)) {
            ++enters;
            key = QChar(0);
        }
    });
    ui::typeText(second, "ab");
    ui::pressKey(second, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(second->text(), "ab") << "other keys still type";
}

TEST_F(EditWindow, UpperCaseFieldsTurnTypedTextToCapitals)
{
    first->SetCharCase(ecUpperCase);
    ui::typeText(first, "a12b");
    EXPECT_EQ(first->text(), "A12B");
}

struct BaseCase {
    int value;
    const char* hex;
    const char* bin;
};

TEST(NumberBases, ConvertTheThirtyTwoBitPattern)
{
    const BaseCase cases[] = {{0, "0", "0"}, {5, "5", "101"}, {255, "FF", "11111111"}, {4096, "1000", "1000000000000"},
                              {-1, "FFFFFFFF", "11111111111111111111111111111111"}};
    for (const BaseCase& c : cases) {
        EXPECT_EQ(DecToHex(c.value), c.hex);
        EXPECT_EQ(DecToBin(c.value), c.bin);
        EXPECT_EQ(HexToDec(c.hex), c.value);
        EXPECT_EQ(BinToDec(c.bin), c.value);
    }
    EXPECT_EQ(BinToDec("1021"), 5) << "only the ones count";
    EXPECT_EQ(HexToDec(""), 0);
    EXPECT_EQ(HexToDec("ff"), 255);
    EXPECT_EQ(HexToDec("100000000"), 0) << "wraps at 32 bits";
}

TEST(UmEdit, ShowsItsAlignmentOnlyWhileNotEdited)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* total = new TumEdit(&window);
    total->setGeometry(0, 30, 100, 22);
    total->SetAlignment(Qt::AlignRight);
    ui::showWindow(&window);
    other->setFocus();
    EXPECT_EQ(total->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    total->setFocus();
    EXPECT_EQ(total->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    other->setFocus();
    EXPECT_EQ(total->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(UmEdit, NumberEditRefusesTextsBeyondItsLimit)
{
    TumNumberEdit decimal;
    decimal.SetMaxValue(255);
    decimal.setText("");
    ui::typeText(&decimal, "25x6");
    EXPECT_EQ(decimal.text(), "25");
    EXPECT_EQ(decimal.Value(), 25);
    ui::typeText(&decimal, "5");
    EXPECT_EQ(decimal.Value(), 255);

    TumNumberEdit hex;
    hex.SetKind(neHex);
    hex.SetMaxValue(255);
    hex.setText("");
    ui::typeText(&hex, "0FF");
    EXPECT_EQ(hex.text(), "0F") << "longer than FF although worth 255";
    hex.setText("");
    ui::typeText(&hex, "fe");
    EXPECT_EQ(hex.Value(), 254);

    TumNumberEdit plain;
    plain.SetValue(-5);
    EXPECT_EQ(plain.Value(), 0);
    plain.SetValue(300);
    plain.SetMaxValue(100);
    EXPECT_EQ(plain.Value(), 100);
    EXPECT_EQ(plain.text(), "100");
}

TEST(UmEdit, AddressFieldsHoldNumbersUpTo255)
{
    TumIPMaskEdit field;
    ui::typeText(&field, "256");
    EXPECT_EQ(field.text(), "25");

    TumIPEdit address;
    QSignalSpy changed(&address, &TumIPEdit::OnChange);
    address.SetText("192.168.1.20");
    EXPECT_EQ(address.IP(1), 192);
    EXPECT_EQ(address.IP(4), 20);
    EXPECT_EQ(address.IPLong(), 0x1401A8C0u);
    EXPECT_EQ(address.field(2)->text(), "168");
    address.field(3)->setText("7");
    EXPECT_EQ(address.Text(), "192.168.7.20");
    EXPECT_GE(changed.size(), 1);
    address.SetText("not an address");
    EXPECT_EQ(address.Text(), "255.255.255.255");
}

} // namespace
