#include "ui/HelpPages.h"
#include "ui/TAboutForm.h"
#include "ui/TFolderSelectForm.h"
#include "ui/TListForm.h"
#include "ui/TNumPadForm.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/KesraDatabase.h"
#include "platform/StringGrid.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

struct NumPadTest : WindowTest { };

struct PadCase {
    QStringList keys;
    QString shown;
};

TEST_F(NumPadTest, KeysBuildTheNumberText)
{
    const PadCase cases[] = {
        { { "5", "00", ".", "2" }, "500.2" },
        { { "." }, "." },
        { { "-" }, "0" },
        { { "1", "2", "-" }, "-12" },
        { { "1", "2", "-", "-" }, "12" },
        { { "1", ".", "." }, "1." },
        { { "0", "0", "7" }, "7" },
        { { "3", "-", "." }, "-3." },
    };
    for (const PadCase& c : cases) {
        TNumPadForm pad;
        for (const QString& key : c.keys)
            pad.Button1Click(key);
        EXPECT_EQ(pad.num()->text(), c.shown) << c.keys.join(' ').toStdString();
    }
}

TEST_F(NumPadTest, ASelectedDisplayIsReplacedAndADotOnASelectedDecimalGivesZeroDot)
{
    TNumPadForm pad;
    pad.num()->setText("12.5");
    pad.num()->selectAll();
    pad.Button1Click(".");
    EXPECT_EQ(pad.num()->text(), "0.");
    pad.num()->selectAll();
    pad.Button1Click("7");
    EXPECT_EQ(pad.num()->text(), "7");
}

TEST_F(NumPadTest, KeysOfThePadAndTheKeyboardCloseOrClearIt)
{
    TNumPadForm pad;
    ui::showWindow(&pad);
    auto* five = pad.findChild<TXiButton*>("key5");
    ASSERT_NE(five, nullptr);
    QTest::mouseClick(five, Qt::LeftButton);
    QTest::mouseClick(five, Qt::LeftButton);
    EXPECT_EQ(pad.num()->text(), "55");
    EXPECT_TRUE(pad.num()->hasFocus()) << "the keys leave the focus in the display";
    ui::pressShortcut(&pad, QKeySequence(Qt::Key_F5));
    EXPECT_EQ(pad.num()->text(), "0");
    EXPECT_TRUE(pad.isVisible());

    for (auto [key, result] :
        { std::pair { Qt::Key_F4, mrOk }, { Qt::Key_Return, mrOk }, { Qt::Key_F12, mrCancel } }) {
        TNumPadForm modal;
        auto shown = onNextModal<TNumPadForm>([&](TNumPadForm* form) {
            ui::typeText(form->num(), "8");
            ui::pressKey(form->num(), key);
        });
        EXPECT_EQ(modal.exec(), result) << key;
        EXPECT_EQ(modal.num()->text(), "8");
    }
}

struct ListFormTest : WindowTest {
    TListForm form;

    void SetUp() override
    {
        WindowTest::SetUp();
        StringGrid* grid = form.grid();
        grid->setColCount(2);
        grid->setCell(1, 0, "服務類別");
        grid->setColWidth(1, 200);
        const QStringList names = { "面部", "身體", "美甲" };
        for (int i = 0; i < names.size(); ++i) {
            grid->setCell(0, i + 1, QString::number(31 + i));
            grid->setCell(1, i + 1, names[i]);
        }
    }
};

TEST_F(ListFormTest, StartsWithTheHiddenIdColumn)
{
    TListForm fresh;
    EXPECT_EQ(fresh.grid()->colCount(), 1);
    EXPECT_EQ(fresh.grid()->cells(0, 0), "ID");
    EXPECT_EQ(fresh.grid()->colWidth(0), 1);
    EXPECT_EQ(fresh.grid()->rowCount(), 1);
}

TEST_F(ListFormTest, SelectReturnsEveryRowChosenWithCtrl)
{
    auto shown = onNextModal<TListForm>([](TListForm* list) {
        ui::clickCell(*list->grid(), 1, 1);
        ui::clickCell(*list->grid(), 1, 3, Qt::ControlModifier);
        QTest::mouseClick(list->findChild<TXiButton*>("selectButton"), Qt::LeftButton);
    });
    ASSERT_EQ(form.exec(), mrOk);
    QStringList ids;
    for (int row : form.grid()->selectedRows())
        ids.append(form.grid()->cells(0, row));
    EXPECT_EQ(ids, (QStringList { "31", "33" }));
}

TEST_F(ListFormTest, DoubleClickOnADataCellChoosesButNotOnTheHeader)
{
    auto shown = onNextModal<TListForm>([](TListForm* list) {
        ui::clickCell(*list->grid(), 1, 0);
        ui::clickCell(*list->grid(), 1, 0); // a double click on the caption row
        EXPECT_TRUE(list->isVisible());
        ui::doubleClickCell(*list->grid(), 1, 2);
    });
    ASSERT_EQ(form.exec(), mrOk);
    EXPECT_EQ(form.grid()->selectedRows(), QList<int> { 2 });

    auto cancelled = onNextModal<TListForm>([](TListForm* list) {
        QTest::mouseClick(list->findChild<TXiButton*>("exitButton"), Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), mrCancel);
}

struct FolderSelectTest : WindowTest { };

TEST_F(FolderSelectTest, StartsAtTheWorkingFolderAndOpensFoldersFromTheList)
{
    TempFolder temp;
    QDir(temp.path()).mkpath("backup/daily");
    QString before = QDir::currentPath();
    QDir::setCurrent(temp.path());
    TFolderSelectForm form;
    QDir::setCurrent(before);
    EXPECT_EQ(form.folder()->text(), QDir(temp.path()).absolutePath());
    EXPECT_GE(form.DriveComboBox1()->currentIndex(), 0) << "the file system of the folder is chosen";

    auto items = form.DirectoryListBox1()->findItems("backup", Qt::MatchEndsWith);
    ASSERT_EQ(items.size(), 1);
    emit form.DirectoryListBox1()->itemActivated(items[0]);
    EXPECT_EQ(form.folder()->text(), QDir(temp.path()).absoluteFilePath("backup"));
    EXPECT_EQ(form.DirectoryListBox1()->findItems("daily", Qt::MatchEndsWith).size(), 1);
    EXPECT_EQ(form.DirectoryListBox1()->findItems("/", Qt::MatchExactly).size(), 1) << "the way up is listed";

    auto shown = onNextModal<TFolderSelectForm>(
        [](TFolderSelectForm* f) { ui::pressShortcut(f, QKeySequence(Qt::Key_F4)); });
    EXPECT_EQ(form.exec(), mrOk);
    auto cancelled = onNextModal<TFolderSelectForm>(
        [](TFolderSelectForm* f) { ui::pressShortcut(f, QKeySequence(Qt::Key_Escape)); });
    EXPECT_EQ(form.exec(), mrCancel);
}

struct AboutTest : WindowTest { };

TEST_F(AboutTest, EmptyLinksAreHiddenAndLinksOpenTheirPages)
{
    TAboutForm plain;
    EXPECT_TRUE(plain.website()->isHidden());
    EXPECT_TRUE(plain.email()->isHidden());
    EXPECT_EQ(plain.findChild<QLabel*>("version")->text(), "版本 2017");

    TAboutForm linked(nullptr, "https://shop.example/", "https://shop.example/contact");
    ui::showWindow(&linked);
    QTest::mouseClick(linked.website(), Qt::LeftButton);
    QTest::mouseClick(linked.email(), Qt::LeftButton);
    ASSERT_EQ(openedUrls.size(), 2);
    EXPECT_EQ(openedUrls[0].toString(), "https://shop.example/");
    EXPECT_EQ(openedUrls[1].toString(), "https://shop.example/contact");
    ui::pressShortcut(&linked, QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(linked.isVisible());
}

struct HelpPagesTest : WindowTest {
    TempFolder data;
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.rootPath = data.str();
    }
    void TearDown() override
    {
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
    }
};

TEST_F(HelpPagesTest, OpensAnExistingPageFoundWithoutRegardToCaseAndNothingOtherwise)
{
    EXPECT_FALSE(openHelpPage(HelpPage::member)) << "no help folder";
    QDir(data.path()).mkpath("Help");
    QFile page(data.file("Help/buypackage.HTM"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(openHelpPage(HelpPage::buyPackage));
    EXPECT_FALSE(openHelpPage(HelpPage::usePackage));
    EXPECT_FALSE(openHelpPage("\\help\\..\\help\\buyPackage.htm"));
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0], QUrl::fromLocalFile(data.file("Help/buypackage.HTM")));
    EXPECT_EQ(findHelpPage(data.path() + "/", "/help//buyPackage.htm"), data.file("Help/buypackage.HTM"))
        << "doubled separators are accepted";
}

} // namespace
