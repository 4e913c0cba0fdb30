#include "sales/TPrintSettingForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "sales/ReceiptLayout.h"
#include "support/MainDatabaseFolder.h"
#include "support/PrivateCupsServer.h"
#include "support/QtPrinters.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "support/WindowTest.h"
#include "ui/FontDialogs.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class PrintSettingFormTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(data.isOpen());
    }
    void TearDown() override
    {
        setFontDialogResponder({});
        WindowTest::TearDown();
    }

    template <class W> static W* child(QWidget* form, const char* name)
    {
        auto* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static bool showsPicture(QWidget* form, const char* box)
    {
        return !child<QLabel>(form, box)->pixmap().isNull();
    }
    // A small picture file in the data folder, written in `format` whatever its name says.
    QString picture(const QString& name, const char* format) const
    {
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = data.file(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    MainDatabaseFolder data;
};

} // namespace

TEST_F(PrintSettingFormTest, ClosingWithoutSavingLeavesNoRow)
{
    {
        TPrintSettingForm form;
        EXPECT_EQ(form.windowTitle(), "會員咭列印設定");
        EXPECT_EQ(countOf<PrintSetup>(), 1) << "made for the window, not stored";
        EXPECT_EQ(child<QLineEdit>(&form, "font")->text(), "請選擇字型");
        ui::showWindow(&form);
        ui::pressKey(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(countOf<PrintSetup>(), 0);
}

TEST_F(PrintSettingFormTest, SaveStoresPrinterFontAndPicturePaths)
{
    SocketPrinter printer;
    PrivateCupsServer server(
        { { "Office", printer.deviceUri() }, { "Card", printer.deviceUri() } }, "Office");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    const QString logo = picture("logo.BMP", "BMP");
    const QString photo = picture("photo.jpeg", "JPG");
    QFont chosen(QStringLiteral("Noto Serif CJK HK"));
    chosen.setPointSize(14);
    setFontDialogResponder([&chosen](const ChosenFont& start) -> std::optional<ChosenFont> {
        EXPECT_FALSE(start.colour.has_value()) << "the card font has no colour";
        EXPECT_EQ(start.font.pixelSize(), 11);
        EXPECT_TRUE(start.font.bold());
        return ChosenFont { chosen, std::nullopt };
    });
    {
        TPrintSettingForm form;
        auto* printers = child<QComboBox>(&form, "printer");
        EXPECT_EQ(printers->currentText(), "Office") << "the current printer";
        printers->setCurrentIndex(printers->findText("Card"));
        form.nameFontClick();
        EXPECT_EQ(child<QLineEdit>(&form, "font")->font().family(), "Noto Serif CJK HK");

        ScriptedFileDialogs files;
        files.pick(logo).pick(photo).cancel();
        form.imageButtonClick();
        EXPECT_EQ(files.requests()[0].folder, data.path()) << "starts in the data folder";
        EXPECT_TRUE(
            files.requests()[0].filter.contains("*.bmp") && files.requests()[0].filter.contains("*.jpg"));
        EXPECT_TRUE(showsPicture(&form, "headerImage"));
        form.BitBtn1Click();
        EXPECT_EQ(child<QLineEdit>(&form, "footer")->text(), photo);
        EXPECT_FALSE(showsPicture(&form, "footerImage")) << "only .bmp and .jpg names are read";
        form.imageButtonClick();
        EXPECT_EQ(child<QLineEdit>(&form, "header")->text(), logo) << "a cancel keeps the path";

        ui::showWindow(&form);
        form.saveButtonClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }
    mainDatabase.rollback();
    ASSERT_EQ(countOf<PrintSetup>(), 1);
    forEachRecord<PrintSetup>([&](const PrintSetup& row) {
        EXPECT_STREQ(row.printer, "Card");
        EXPECT_EQ(QString::fromUtf8(row.header), logo);
        EXPECT_EQ(QString::fromUtf8(row.footer), photo);
        EXPECT_EQ(layoutFont(row.font), chosen);
    });

    // Opened again: the stored choices, the pictures read again from their files.
    TPrintSettingForm again;
    EXPECT_EQ(child<QComboBox>(&again, "printer")->currentText(), "Card");
    EXPECT_EQ(child<QLineEdit>(&again, "font")->font(), chosen);
    EXPECT_TRUE(showsPicture(&again, "headerImage"));
    EXPECT_FALSE(showsPicture(&again, "footerImage"));
}
