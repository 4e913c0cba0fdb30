#include "MainWindowTest.h"

struct PagingCase {
    int members;
    const char* firstRange;
    bool next;
    const char* secondRange;
};

// How a failure names the case.
void PrintTo(const PagingCase& c, std::ostream* out)
{
    *out << c.members << " members";
}

class MainFormPaging : public MainForm, public ::testing::WithParamInterface<PagingCase> { };

TEST_P(MainFormPaging, PagesOfAHundred)
{
    const PagingCase c = GetParam();
    stored([&c] { addMembers(c.members); });
    start();
    EXPECT_EQ(form->statusText(0), "總數: " + QString::number(c.members));
    EXPECT_EQ(form->statusText(1), c.firstRange);
    EXPECT_EQ(form->grid()->rowCount(), 101);
    EXPECT_EQ(form->grid()->cells(1, 1), "M0001");
    EXPECT_EQ(form->grid()->selectedRows(), QList<int>({ 1 }));
    EXPECT_EQ(form->nextButton()->isEnabled(), c.next);
    EXPECT_FALSE(form->previousButton()->isEnabled());
    if (!c.next)
        return;
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    EXPECT_EQ(form->pageOffset, 100);
    EXPECT_EQ(form->statusText(1), c.secondRange);
    EXPECT_EQ(form->grid()->rowCount(), c.members - 100 + 1);
    EXPECT_EQ(form->grid()->cells(1, 1), "M0101");
    EXPECT_FALSE(form->nextButton()->isEnabled());
    EXPECT_TRUE(form->previousButton()->isEnabled());
    QTest::mouseClick(form->previousButton(), Qt::LeftButton);
    EXPECT_EQ(form->statusText(1), "顯示: 1-100");
    EXPECT_FALSE(form->previousButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Matches, MainFormPaging,
    ::testing::Values(PagingCase { 100, "顯示: 1-100", false, "" },
        PagingCase { 101, "顯示: 1-100", true, "顯示: 101-101" },
        PagingCase { 150, "顯示: 1-100", true, "顯示: 101-150" }),
    [](const auto& info) { return std::to_string(info.param.members) + "Members"; });

TEST_F(MainForm, GridRowShowsTheMember)
{
    dbReference<Member> ref;
    stored([&ref] {
        Member m;
        m.id = "A001";
        m.english = "CHAN TAI MAN";
        m.chinese = "陳大文";
        m.hkid = "A123456(7)";
        m.homeTel = "21234567";
        m.officeTel = "31234567";
        m.mobile = "91234567";
        m.vip = true;
        ref = insert(m);
    });
    start();
    EXPECT_EQ(ui::gridRow(*form->grid(), 1),
        QStringList({ QString::number(ref.getOid()), "A001", "CHAN TAI MAN", "陳大文", "A123456(7)",
            "21234567", "31234567", "91234567", "是", "無" }));
}

TEST_F(MainForm, PackageColumnMarksUsablePackages)
{
    stored([] {
        struct Package {
            const char* member;
            double priceLeft;
            int minuteLeft;
            dbDateTime expires;
        } packages[] = {
            { "A", 100, 0, makeDbDateTime(2025, 1, 1) }, // money left
            { "B", 0, 30, makeDbDateTime(2025, 1, 1) }, // minutes left
            { "C", 100, 30, makeDbDateTime(2024, 5, 31) }, // expired
            { "D", 0, 0, makeDbDateTime(2025, 1, 1) }, // used up
        };
        for (const Package& p : packages) {
            PackageBuy buy;
            buy.member = addMember(p.member);
            buy.priceLeft = p.priceLeft;
            buy.minuteLeft = int2(p.minuteLeft);
            buy.expireDate = p.expires;
            insert(buy);
        }
        addMember("E");
    });
    start();
    EXPECT_EQ(column(1), QStringList({ "A", "B", "C", "D", "E" }));
    EXPECT_EQ(column(9), QStringList({ "有", "有", "無", "無", "無" }));
}

TEST_F(MainForm, SearchFieldsNarrowTheMembers)
{
    stored([] {
        addMember("H001", "22223333");
        addMember("O001", "", "22223333");
        addMember("M001", "", "", "22223333");
        addMember("X001", "99998888");
        addMember("M100%", "", "", "22223333");
        // Numbers whose Big5 order (一 乙 丁) differs from their code points' (一 丁 乙).
        addMember("丁01", "55556666");
        addMember("乙01", "55556666");
        addMember("一01", "55556666");
        Member named;
        named.id = "N001";
        named.english = "WONG SIU MING";
        named.chinese = "黃小明";
        named.hkid = "Z7654321";
        insert(named);
    });
    start();

    search(form->tel(), "2222");
    EXPECT_EQ(column(1), QStringList({ "H001", "M001", "M100%", "O001" }));
    search(form->tel(), "2222");
    ui::typeText(form->id(), "m");
    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(column(1), QStringList({ "M001", "M100%" }));
    EXPECT_EQ(form->id()->text(), "M") << "the search button keeps the fields";
    search(form->id(), "0%");
    EXPECT_EQ(column(1), QStringList({ "M100%" }));
    search(form->english(), "siu");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    search(form->chinese(), "小明");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    search(form->hkid(), "z765");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    search(form->tel(), "5555");
    EXPECT_EQ(column(1), QStringList({ "一01", "乙01", "丁01" }));
}

TEST_F(MainForm, EnterSearchesThenEmptiesTheFields)
{
    stored([] {
        addMember("A001", "", "", "91234567");
        addMember("B001");
    });
    start();
    ui::typeText(form->tel(), "9123");
    ui::typeText(form->id(), "a0");
    ui::pressKey(form->id(), Qt::Key_Return);
    EXPECT_EQ(column(1), QStringList({ "A001" }));
    for (TALEdit* field : { form->id(), form->hkid(), form->english(), form->chinese(), form->tel() })
        EXPECT_TRUE(field->text().isEmpty());

    ui::typeText(form->chinese(), "x");
    QTest::mouseClick(form->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(form->chinese()->text().isEmpty());
    EXPECT_EQ(column(1), QStringList({ "A001", "B001" }));
}

TEST_F(MainForm, NothingFoundShowsNoneAndStillCommits)
{
    stored([] { addMembers(150); });
    start();
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    Member pending;
    pending.id = "NEW";
    insert(pending);
    ui::typeText(form->id(), "NOBODY");
    ui::pressKey(form->id(), Qt::Key_Return);
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->statusText(0), "總數: 0");
    EXPECT_FALSE(form->previousButton()->isEnabled());
    EXPECT_FALSE(form->nextButton()->isEnabled());
    EXPECT_FALSE(mainDatabase.inTransaction());
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Member>(), 151);
}

TEST_F(MainForm, PageBeyondTheMatchesShowsTheLastPage)
{
    stored([] { addMembers(250); });
    start();
    form->pageOffset = 300;
    form->searchMembers();
    EXPECT_EQ(form->pageOffset, 200);
    EXPECT_EQ(form->statusText(1), "顯示: 201-250");
    EXPECT_EQ(form->grid()->cells(1, 1), "M0201");
}
