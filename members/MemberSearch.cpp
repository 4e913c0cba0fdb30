#include "members/MemberSearch.h"

namespace {

void addContainsTerm(dbQuery& query, bool& first, const char* field, const std::string& text)
{
    if (!first)
        query.append("and");
    query.contains(field, text);
    first = false;
}

} // namespace

dbQuery memberSearchQuery(const MemberSearchTexts& texts)
{
    dbQuery query;
    bool first = true;
    if (!texts.id.empty())
        addContainsTerm(query, first, "id", texts.id);
    if (!texts.hkid.empty() && texts.hkidPrefix) {
        if (!first)
            query.append("and");
        query.startsWith("hkid", texts.hkid);
        first = false;
    } else if (!texts.hkid.empty())
        addContainsTerm(query, first, "hkid", texts.hkid);
    if (!texts.english.empty())
        addContainsTerm(query, first, "upper(english)", texts.english);
    if (!texts.chinese.empty())
        addContainsTerm(query, first, "chinese", texts.chinese);
    if (!texts.tel.empty()) {
        if (!first)
            query.append("and");
        query.append("(");
        query.contains("mobile", texts.tel);
        query.append("or");
        query.contains("homeTel", texts.tel);
        query.append("or");
        query.contains("officeTel", texts.tel);
        query.append(")");
        first = false;
    }
    query.append("order by id");
    return query;
}

void setUsablePackagesQuery(dbQuery& query, dbReference<Member> member, dbDateTime now)
{
    query = "member=", member, "and (priceLeft>0 or minuteLeft>0) and expireDate>", now;
}
