#include "members/Members.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/dbCursor.h"

#include <QDate>
#include <string>

namespace {

template <class T> bool hasRecordOf(dbReference<Member> member)
{
    dbQuery query;
    query = "member=", member;
    return recordExists<T>(query);
}

// A decimal number text plus one, without bound.
QString incremented(QString digits)
{
    int i = int(digits.size()) - 1;
    for (; i >= 0 && digits[i] == u'9'; --i)
        digits[i] = u'0';
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

} // namespace

QString deleteMember(dbReference<Member> member)
{
    if (hasRecordOf<DiscountUse>(member))
        return QStringLiteral("會員有享用優惠記錄, 不能刪除.");
    if (hasRecordOf<Sale>(member))
        return QStringLiteral("會員有銷售記錄, 不能刪除.");
    if (hasRecordOf<ProductSale>(member))
        return QStringLiteral("會員有貨品銷售記錄, 不能刪除.");
    if (hasRecordOf<PackageUse>(member))
        return QStringLiteral("會員有使用套票記錄, 不能刪除.");
    if (hasRecordOf<PackageBuy>(member))
        return QStringLiteral("會員有購買套票記錄, 不能刪除.");
    if (hasRecordOf<BeautyUse>(member))
        return QStringLiteral("會員有美容貨品記錄, 不能刪除.");

    dbCursor<Appointment> appointments(dbCursorForUpdate);
    dbQuery ofMember;
    ofMember = "member=", member;
    appointments.select(ofMember);
    appointments.removeAllSelected();
    dbCursor<Member> members(dbCursorForUpdate);
    if (members.at(member))
        members.remove();
    return {};
}

QString proposeMemberNumber(const QString& prefix, int year)
{
    const QString suffix = "/" + QString::number(year).mid(2, 2);
    // The running number lies between the prefix and "/YY"; its numeric order is the order of its
    // length and then its text, leading zeros left out.
    dbQuery series;
    series.startsWith("id", prefix.toStdString());
    series.append("and length(id)>4 and substr(id,length(id)-2)=");
    series.bind(suffix.toStdString());
    series.append("and substr(id,2,length(id)-4) NOT GLOB '*[^0-9]*'"
                  " order by length(ltrim(substr(id,2,length(id)-4),'0')) desc,"
                  " ltrim(substr(id,2,length(id)-4),'0') desc");
    dbCursor<Member> members;
    QString running = QStringLiteral("000");
    if (members.select(series) > 0) {
        const QString id = QString::fromUtf8(members->id);
        running = id.mid(prefix.size(), id.size() - prefix.size() - suffix.size());
    }
    QString next = incremented(running);
    while (next.size() > 3 && next.startsWith(u'0'))
        next.remove(0, 1);
    return prefix + next.rightJustified(3, u'0') + suffix;
}

dbDateTime firstOfNextMonth(dbDateTime date)
{
    const QDate first = toDateTime(date).date().addMonths(1);
    return makeDbDateTime(first.year(), first.month(), 1);
}

Member importedMemberDefaults(dbDateTime start)
{
    Member member;
    member.applyDate = start;
    member.upgradeDate = start;
    member.renewDate = firstOfNextMonth(start);
    return member;
}

QString importMemberRow(const QStringList& cells, Member member)
{
    std::string texts[12];
    for (int i = 0; i < 12 && i < cells.size(); ++i)
        texts[i] = cells[i].toStdString();
    if (memberNumberExists(cells.value(0)))
        return "會員編號 '" + cells.value(0) + "' 己存在, 不能輸入.";
    member.id = texts[0].c_str();
    member.english = texts[1].c_str();
    member.chinese = texts[2].c_str();
    member.hkid = texts[3].c_str();
    member.sex = texts[4] == "男" ? 0 : 1;
    member.email = texts[5].c_str();
    member.address1 = texts[6].c_str();
    member.address2 = texts[7].c_str();
    member.address3 = texts[8].c_str();
    member.homeTel = texts[9].c_str();
    member.officeTel = texts[10].c_str();
    member.mobile = texts[11].c_str();
    insert(member);
    return {};
}

bool isValidBirthDate(std::optional<int> day, std::optional<int> month, std::optional<int> year)
{
    if (year && (*year < 1 || *year > 9999))
        return false;
    return QDate(year.value_or(2000), month.value_or(1), day.value_or(1)).isValid();
}

std::optional<int> ageAt(int year, int month, int day, dbDateTime now)
{
    const QDate birth(year, month == 0 ? 1 : month, day == 0 ? 1 : day);
    if (!birth.isValid())
        return std::nullopt;
    const double days = QDateTime(birth, QTime(0, 0)).msecsTo(toDateTime(now)) / 86400000.0;
    return int(days / 365.25);
}

bool memberNumberExists(const QString& id)
{
    dbQuery query;
    query = "id=", id;
    return recordExists<Member>(query);
}

bool memberEmailExists(const QString& email)
{
    dbQuery query;
    query = "email=", email;
    return recordExists<Member>(query);
}

QString unknownMemberRefusal(const QString& number)
{
    if (number.isEmpty())
        return {};
    dbQuery query;
    query = "id=", number;
    return recordExists<Member>(query) ? QString()
                                       : QStringLiteral("找不到會員編號 '") + number + QStringLiteral("'");
}
