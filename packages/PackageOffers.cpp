#include "packages/PackageOffers.h"

dbQuery packageOfferQuery(dbReference<ServiceCategory> category, int count)
{
    dbQuery query;
    if (category.isNull())
        return query;
    if (count != 0)
        query = "count=", count, "and";
    dbQuery anyCategory;
    anyCategory = "_ref<>", 0;
    dbQuery thisCategory;
    thisCategory = "_ref=", category;
    query.append("(NOT").exists("Package", "services", anyCategory);
    query.append("OR").exists("Package", "services", thisCategory).append(")");
    return query;
}
