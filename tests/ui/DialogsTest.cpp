#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/TInputForm.h"
#include "ui/TWarningForm.h"
#include "ui/TYesNoForm.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

struct ScriptedDialogsTest : WindowTest { };

TEST_F(ScriptedDialogsTest, AnswersInOrderAndRecordsWhatWasSaid)
{
    dialogs.info("數值錯誤.");
    dialogs.confirm(true);
    dialogs.text(QString("ab1"));
    dialogs.text(std::nullopt, "名稱:");
    infoBox("數值錯誤.");
    EXPECT_TRUE(confirmBox("刪除嗎?"));
    QString typed = "UpperCase";
    EXPECT_TRUE(askText("編號:", typed));
    EXPECT_EQ(typed, "AB1") << "an upper-case input never returns the word UpperCase";
    QString unchanged = "old";
    EXPECT_FALSE(askText("名稱:", unchanged));
    EXPECT_EQ(unchanged, "old");
    EXPECT_EQ(dialogs.said(), (QStringList { "數值錯誤.", "刪除嗎?", "編號:", "名稱:" }));
}

// The real dialogs, driven by keys as a user would.
struct RealDialogsTest : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        setDialogResponder({});
    }
};

struct ConfirmKeyCase {
    Qt::Key key;
    bool result;
};

TEST_F(RealDialogsTest, ConfirmBoxKeysGiveYesOrNo)
{
    for (ConfirmKeyCase c : { ConfirmKeyCase { Qt::Key_F4, true }, { Qt::Key_Y, true },
             { Qt::Key_Escape, false }, { Qt::Key_N, false } }) {
        auto box = onNextModal<TYesNoForm>([&](TYesNoForm* form) {
            EXPECT_TRUE(form->NoButton()->hasFocus()) << "No is focused by default";
            ui::pressKey(form->focusWidget(), c.key);
        });
        EXPECT_EQ(confirmBox("關閉系統?"), c.result) << c.key;
        EXPECT_TRUE(box->done);
    }
}

TEST_F(RealDialogsTest, ConfirmBoxLowersShortMessagesAndCanFocusYes)
{
    const QList<QPair<QString, int>> cases = { { QString(49, 'a'), 40 }, { QString(50, 'a'), 24 },
        { QString(24, QChar(0x6703)) + "a", 40 }, { QString(25, QChar(0x6703)), 24 } };
    for (const auto& [text, y] : cases) {
        auto box = onNextModal<TYesNoForm>([&](TYesNoForm* form) {
            EXPECT_EQ(form->msg()->y(), y) << text.toStdString();
            form->NoActionExecute();
        });
        confirmBox(text);
    }
    auto box = onNextModal<TYesNoForm>([](TYesNoForm* form) {
        EXPECT_TRUE(form->YesButton()->hasFocus());
        ui::pressKey(form->YesButton(), Qt::Key_Space);
    });
    EXPECT_TRUE(confirmBox("繼續?", nullptr, true));
}

TEST_F(RealDialogsTest, InfoBoxHasOneButtonAndClosesOnEscAsWell)
{
    auto box = onNextModal<TYesNoForm>([](TYesNoForm* form) {
        EXPECT_FALSE(form->NoButton()->isVisible());
        EXPECT_EQ(form->YesButton()->text(), "確定");
        EXPECT_EQ(form->YesButton()->x(), 220);
        ui::pressKey(form, Qt::Key_Escape);
    });
    infoBox("沒有選擇資料.");
    EXPECT_TRUE(box->done);
    box = onNextModal<TYesNoForm>(
        [](TYesNoForm* form) { QTest::mouseClick(form->YesButton(), Qt::LeftButton); });
    infoBox("完成.");
    EXPECT_TRUE(box->done);
}

TEST_F(RealDialogsTest, WarningBoxOffersYesOnlyWhenAskedTo)
{
    auto box = onNextModal<TWarningForm>([](TWarningForm* form) {
        EXPECT_EQ(form->NoButton()->text(), "關閉 Esc");
        ui::pressKey(form, Qt::Key_F4); // the hidden Yes cannot answer
        EXPECT_TRUE(form->isVisible());
        ui::pressKey(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(warningBox("資料將被覆蓋!"));
    box = onNextModal<TWarningForm>([](TWarningForm* form) {
        EXPECT_TRUE(form->YesButton()->isVisible());
        EXPECT_EQ(form->NoButton()->text(), "不是, 取消 Esc");
        ui::pressKey(form, Qt::Key_F4);
    });
    EXPECT_TRUE(warningBox("修復資料?", nullptr, true));
}

TEST_F(RealDialogsTest, AskTextTakesEmptyTextOnF4OnlyWhenAllowedAndNeverOnEnter)
{
    QString text = "x";
    auto box = onNextModal<TInputForm>([](TInputForm* form) {
        EXPECT_EQ(form->inputText()->text(), "x");
        form->inputText()->clear();
        ui::pressKey(form->inputText(), Qt::Key_Return);
        EXPECT_TRUE(form->isVisible()) << "Enter refuses an empty text";
        ui::pressKey(form->inputText(), Qt::Key_F4);
    });
    EXPECT_TRUE(askText("備註:", text, nullptr, true));
    EXPECT_EQ(text, "");

    text = "x";
    box = onNextModal<TInputForm>([](TInputForm* form) {
        form->inputText()->setText("  ");
        ui::pressKey(form->inputText(), Qt::Key_F4);
        EXPECT_TRUE(form->isVisible()) << "F4 refuses a blank text unless allowed";
        ui::typeText(form->inputText(), "a b ");
        ui::pressKey(form->inputText(), Qt::Key_Return);
    });
    EXPECT_TRUE(askText("名稱:", text));
    EXPECT_EQ(text, "  a b ") << "the text is not trimmed";

    text = "UpperCase";
    box = onNextModal<TInputForm>([](TInputForm* form) {
        EXPECT_EQ(form->inputText()->text(), "");
        ui::typeText(form->inputText(), "hk1");
        ui::pressKey(form->inputText(), Qt::Key_Return);
    });
    EXPECT_TRUE(askText("編號:", text));
    EXPECT_EQ(text, "HK1");

    box = onNextModal<TInputForm>([](TInputForm* form) { ui::pressKey(form->inputText(), Qt::Key_Escape); });
    EXPECT_FALSE(askText("編號:", text));
    EXPECT_EQ(text, "HK1");
}

// Renders text in a font into an image of its own size.
QImage rendered(const QString& text, const QFont& font)
{
    QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 2 + metrics.ascent(), text);
    return image;
}

TEST_F(RealDialogsTest, ChineseTextRendersAsGlyphsNotBoxes)
{
    const QString text = "這會員沒有可用的套票.";
    TempFolder pictures;
    auto box = onNextModal<TYesNoForm>([&](TYesNoForm* form) {
        QImage picture = ui::grabToPng(form, pictures.file("TYesNoForm-chinese.png"));
        QRect area = form->msg()->geometry();
        EXPECT_GT(ui::inkCoverage(picture, area), 0.01) << "the message is drawn";

        QFont font = form->msg()->font();
        QImage chinese = rendered("會員套票", font);
        QImage missing = rendered(QString(4, QChar(0xFFFF)), font); // no font has this character: boxes
        EXPECT_NE(chinese, missing);
        EXPECT_GT(ui::inkCoverage(chinese, chinese.rect()), 0.05);
        EXPECT_TRUE(QFontInfo(font).family().contains("CJK")) << QFontInfo(font).family().toStdString();
        form->NoActionExecute();
    });
    confirmBox(text);
}

struct FileDialogsTest : WindowTest { };

TEST_F(FileDialogsTest, ChosenPathGetsTheDefaultExtension)
{
    TempFolder folder;
    const FileDialogRequest request { FileDialogKind::Save, "請輸入備份檔案", "備份檔案|*.ovb", "ovb",
        folder.path(), "Orvalis" };
    QString title, filter, shownFolder;
    auto accepted = onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filter = dialog->nameFilters().value(0);
        shownFolder = dialog->directory().absolutePath();
        ui::pressKey(dialog->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(askFileName(request), folder.file("Orvalis.ovb"));
    EXPECT_EQ(title, "請輸入備份檔案");
    EXPECT_EQ(filter, "備份檔案 (*.ovb)");
    EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());
    auto cancelled = onNextModal<QFileDialog>(
        [](QFileDialog* dialog) { ui::pressKey(dialog->focusWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(askFileName(request));

    // Answers of the test seam are treated alike.
    for (auto [answer, expected] : { std::pair { "/b/x", "/b/x.ovb" }, { "/b/x.bak", "/b/x.bak" } }) {
        setFileDialogResponder([answer](const FileDialogRequest&) { return QString(answer); });
        EXPECT_EQ(askFileName(request), expected);
    }
    setFileDialogResponder([](const FileDialogRequest&) { return std::nullopt; });
    EXPECT_FALSE(askFileName(request));
    setFileDialogResponder({});
}

} // namespace
