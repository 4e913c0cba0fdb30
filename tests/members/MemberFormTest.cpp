#include "members/TMemberForm.h"

#include "MemberTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "support/BackOfficeNumberBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class MemberCard : public MemberTest {
protected:
    void SetUp() override
    {
        MemberTest::SetUp();
        setCurrentTimeForTesting(now.stamp);
    }

    template <class W = TALEdit> static W* part(TMemberForm& card, const char* name)
    {
        W* found = card.findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    const dbDateTime now = makeDbDateTime(2017, 6, 15, 12, 0);
};

TEST_F(MemberCard, NewCardDefaults)
{
    TMemberForm card;
    EXPECT_EQ(card.windowTitle(), "會員資料");
    EXPECT_EQ(part<QComboBox>(card, "sex")->currentText(), "女");
    EXPECT_EQ(part(card, "mark")->text(), "0");
    EXPECT_EQ(part(card, "halfYearMark")->text(), "0");
    EXPECT_FALSE(part<QCheckBox>(card, "vip")->isChecked());
    Member member;
    card.readMember(member);
    EXPECT_EQ(member.applyDate, now);
    EXPECT_EQ(member.upgradeDate, now);
    EXPECT_EQ(member.visitDate, now);
    EXPECT_EQ(member.renewDate, makeDbDateTime(2017, 7, 1));
    EXPECT_EQ(member.birthYear, 0);

    setCurrentTimeForTesting(makeDbDateTime(2017, 12, 31, 23, 0).stamp);
    TMemberForm december;
    december.readMember(member);
    EXPECT_EQ(member.renewDate, makeDbDateTime(2018, 1, 1));
}

TEST_F(MemberCard, ShowAndReadKeepEveryField)
{
    Member stored;
    stored.id = "A001/17";
    stored.english = "CHAN TAI MAN";
    stored.chinese = "陳大文";
    stored.sex = 0;
    stored.birthDay = 3;
    stored.birthMonth = 4;
    stored.birthYear = 1985;
    stored.hkid = "K123456(7)";
    stored.address1 = "Flat A";
    stored.address2 = "1 Road";
    stored.address3 = "Kowloon";
    stored.homeTel = "21234567";
    stored.officeTel = "31234567";
    stored.mobile = "91234567";
    stored.email = "chan@example.com";
    stored.applyDate = makeDbDateTime(2016, 3, 4, 10, 20, 30);
    stored.company = "ABC Ltd";
    stored.remark = "first line\nsecond line";
    stored.upgradeDate = makeDbDateTime(2016, 5, 6, 9, 0);
    stored.renewDate = makeDbDateTime(2017, 1, 1);
    stored.vip = true;
    stored.halfYearMark = 12.5;
    stored.mark = 1234.56;
    stored.pbExpireDate = makeDbDateTime(2018, 1, 1);
    stored.priceLeft = 300;
    // visitDate: no visit yet

    TMemberForm card;
    card.showMember(stored);
    EXPECT_EQ(part(card, "age")->text(), "32");
    EXPECT_EQ(part(card, "mark")->text(), formatMoney(1234.56));
    EXPECT_TRUE(part<QWidget>(card, "halfYearPanel")->isHidden()) << "a VIP has no half-year points";

    Member read;
    read.pbExpireDate = makeDbDateTime(2019, 2, 2);
    read.priceLeft = 7;
    card.readMember(read);
    auto texts = [](const Member& m) {
        QStringList all;
        for (const char* text : { m.id, m.english, m.chinese, m.hkid, m.address1, m.address2, m.address3,
                 m.homeTel, m.officeTel, m.mobile, m.email, m.company, m.remark })
            all << QString::fromUtf8(text);
        return all;
    };
    EXPECT_EQ(texts(read), texts(stored));
    EXPECT_EQ(read.sex, 0);
    EXPECT_EQ((std::tuple { read.birthDay, read.birthMonth, read.birthYear }), (std::tuple { 3, 4, 1985 }));
    EXPECT_EQ(read.applyDate, stored.applyDate);
    EXPECT_EQ(read.upgradeDate, stored.upgradeDate);
    EXPECT_EQ(read.renewDate, stored.renewDate);
    EXPECT_EQ(read.visitDate, dbDateTime()) << "no date stays no date";
    EXPECT_TRUE(read.vip);
    EXPECT_DOUBLE_EQ(read.halfYearMark, 12.5);
    EXPECT_DOUBLE_EQ(read.mark, 1234.56);
    EXPECT_EQ(read.pbExpireDate, makeDbDateTime(2019, 2, 2)) << "left as the record had it";
    EXPECT_EQ(read.priceLeft, 7);
}

TEST_F(MemberCard, PointsThatAreNoNumberLeaveTheRecordAlone)
{
    TMemberForm card;
    part(card, "id")->setText("A001/17");
    part(card, "halfYearMark")->setText("12x");
    Member member;
    EXPECT_THROW(card.readMember(member), ConversionError);
    EXPECT_STREQ(member.id, "");
}

TEST_F(MemberCard, PointsArePlainNumbersWithinTheirBounds)
{
    std::unique_ptr<TMemberForm> card;
    for (const char* box : { "mark", "halfYearMark" }) {
        SCOPED_TRACE(box);
        expectNumbersRefused(dialogs, hostileNumberTextsBut({ "-1", "50.0", "2147483648" }),
            { .message = "數值錯誤.",
                .freshBox =
                    [&] {
                        card = std::make_unique<TMemberForm>();
                        return part(*card, box);
                    },
                .save = [&] { card->saveActionExecute(); },
                .nothingStored =
                    [&] {
                        EXPECT_NE(card->result(), mrOk) << "the caller stores nothing";
                        Member member;
                        EXPECT_THROW(card->readMember(member), ConversionError);
                    } });
    }

    // A reversed sale can leave points below 0; they are kept as they are.
    for (const char* taken : { "-1", "50.0", "2147483648" }) {
        TMemberForm taking;
        part(taking, "mark")->setText(taken);
        part(taking, "halfYearMark")->setText(taken);
        taking.saveActionExecute();
        EXPECT_EQ(taking.result(), mrOk) << taken;
        Member member;
        taking.readMember(member);
        EXPECT_DOUBLE_EQ(member.mark, QString(taken).toDouble());
        EXPECT_DOUBLE_EQ(member.halfYearMark, QString(taken).toDouble());
    }
}

TEST_F(MemberCard, SaveChecksTheBirthDate)
{
    struct Case {
        const char *day, *month, *year;
        bool saves;
    };
    const Case cases[] = {
        { "", "", "", true },
        { " 29 ", "2", "", true },
        { "29", "2", "1985", false },
        { "31", "2", "", false },
        { "1", "x", "1985", false },
        { "", "", "0", false },
        { "15", "", "1985", true },
    };
    for (const Case& c : cases) {
        TMemberForm card;
        part(card, "birthDay")->setText(c.day);
        part(card, "birthMonth")->setText(c.month);
        part(card, "birthYear")->setText(c.year);
        if (!c.saves)
            dialogs.info("出生日期錯誤.");
        card.saveActionExecute();
        EXPECT_EQ(card.result(), c.saves ? mrOk : 0) << c.day << "/" << c.month << "/" << c.year;
        if (c.saves && QString(c.year).isEmpty()) {
            Member member;
            card.readMember(member);
            EXPECT_EQ(member.birthYear, 0);
            EXPECT_EQ(member.birthMonth, QString(c.month).isEmpty() ? 0 : 2);
        }
    }
    TMemberForm card;
    ui::showWindow(&card);
    ui::pressShortcut(&card, QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(card.result(), mrCancel);
}

TEST_F(MemberCard, EnterInTheNumberProposesTheNextOfTheSeries)
{
    for (const char* number : { "A001/17", "A002/17", "A041/17", "A500/16" })
        addMember({ .id = number });
    TMemberForm card;
    ui::showWindow(&card);
    TALEdit* id = card.id();
    ui::typeText(id, "a");
    ui::pressKey(id, Qt::Key_Return);
    EXPECT_EQ(id->text(), "A042/17");
    EXPECT_TRUE(part(card, "chinese")->hasFocus()) << "the focus moves on";

    id->setFocus();
    id->setText("AB");
    ui::pressKey(id, Qt::Key_Return);
    EXPECT_EQ(id->text(), "AB");
    EXPECT_TRUE(part(card, "chinese")->hasFocus());
}

TEST_F(MemberCard, EnterMovesOnFromTheChoicesToo)
{
    TMemberForm card;
    ui::showWindow(&card);
    part<QComboBox>(card, "sex")->setFocus();
    ui::pressKey(part<QComboBox>(card, "sex"), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(part(card, "birthDay")->hasFocus());
}

TEST_F(MemberCard, AgeFromTheBirthDate)
{
    TMemberForm card;
    ui::showWindow(&card);
    TALEdit* age = part(card, "age");
    TALEdit* year = part(card, "birthYear");
    auto enterYear = [&](const char* day, const char* month, const char* typed) {
        part(card, "birthDay")->setText(day);
        part(card, "birthMonth")->setText(month);
        year->setText(typed);
        year->setFocus();
        ui::pressKey(year, Qt::Key_Return);
    };
    enterYear("", "", "1985");
    EXPECT_EQ(age->text(), "32") << "counted from 1 January";
    enterYear("16", "6", "1985");
    EXPECT_EQ(age->text(), "31");
    dialogs.info("出生日期錯誤.");
    enterYear("x", "6", "1990");
    EXPECT_EQ(age->text(), "31") << "a conversion error leaves the age";
    dialogs.info("出生日期錯誤.");
    enterYear("31", "2", "1990");
    EXPECT_EQ(age->text(), "31");
    enterYear("", "", "");
    EXPECT_EQ(age->text(), "");

    Member member;
    member.birthYear = 1900;
    card.showMember(member);
    EXPECT_EQ(age->text(), "") << "1900 stands for no year";
    member.birthYear = 1985;
    member.birthMonth = 2;
    member.birthDay = 30;
    dialogs.info("錯誤出生日期.");
    card.showMember(member);
    EXPECT_EQ(age->text(), "錯誤");
}

TEST_F(MemberCard, VipHidesTheHalfYearPointsAndMailOpensAnEmail)
{
    TMemberForm card;
    ui::showWindow(&card);
    QWidget* halfYear = part<QWidget>(card, "halfYearPanel");
    auto* vip = part<QCheckBox>(card, "vip");
    EXPECT_TRUE(halfYear->isVisible());
    QTest::mouseClick(vip, Qt::LeftButton, {}, QPoint(8, vip->height() / 2));
    EXPECT_FALSE(halfYear->isVisible());
    QTest::mouseClick(vip, Qt::LeftButton, {}, QPoint(8, vip->height() / 2));
    EXPECT_TRUE(halfYear->isVisible());

    auto* mail = part<QAbstractButton>(card, "mailButton");
    card.email()->setText("no address");
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_TRUE(openedUrls.isEmpty());
    card.email()->setText("chan@example.com?cc=all@example.com");
    QTest::mouseClick(mail, Qt::LeftButton);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0].scheme(), "mailto");
    EXPECT_FALSE(openedUrls[0].hasQuery()) << "the address cannot add mail fields";
}

} // namespace
