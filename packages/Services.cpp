#include "packages/Services.h"

#include "data/TypedNumbers.h"

#include <algorithm>
#include <limits>

namespace {

// Ids of up to 18 digits are whole numbers; adding 1000 to them cannot overflow.
std::optional<long long> wholeNumber(const char* id)
{
    const std::string_view text(id);
    if (text.empty() || text.size() > 18
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(std::string(text));
}

// The greatest whole-number id among the services `query` selects.
std::optional<long long> greatestWholeId(const dbQuery& query)
{
    std::optional<long long> greatest;
    dbCursor<Service> services;
    if (services.select(query) == 0)
        return greatest;
    do {
        const std::optional<long long> number = wholeNumber(services->id);
        if (number && (!greatest || *number > *greatest))
            greatest = number;
    } while (services.gotoNext());
    return greatest;
}

} // namespace

std::optional<QString> proposedServiceId(dbReference<ServiceCategory> category)
{
    dbQuery query;
    query = "category=", category;
    const std::optional<long long> greatest = greatestWholeId(query);
    if (!greatest)
        return std::nullopt;
    return QString::number(*greatest + 1);
}

std::optional<QString> proposedIdAfterNewCategory()
{
    dbCursor<Service> services;
    if (services.select() == 0)
        return QStringLiteral("1001");
    const std::optional<long long> greatest = greatestWholeId(dbQuery());
    if (!greatest)
        return std::nullopt;
    return QString::number(*greatest + 1000);
}

bool serviceIdTaken(const std::string& id)
{
    dbQuery query;
    query = "id=", id;
    return recordExists<Service>(query);
}

QString categoryDeleteRefusal(dbReference<ServiceCategory> category)
{
    dbQuery byCategory;
    byCategory = "category=", category;
    if (recordExists<Service>(byCategory))
        return QStringLiteral("還有服務使用這類別, 不能刪除.");
    if (recordExists<Commission>(byCategory))
        return QStringLiteral("還有服務佣金設定, 不能刪除.");
    dbQuery listed;
    listed = "_ref=", category;
    dbQuery offers;
    offers.exists("Package", "services", listed);
    if (recordExists<Package>(offers))
        return QStringLiteral("還有套票贈送設定, 不能刪除.");
    return {};
}

QString periodDeleteRefusal(dbReference<ServicePeriod> period)
{
    dbQuery byPeriod;
    byPeriod = "period=", period;
    if (recordExists<Service>(byPeriod))
        return QStringLiteral("還有服務使用這時段, 不能刪除.");
    return {};
}

QString serviceDeleteRefusal(dbReference<Service> service)
{
    dbQuery byService;
    byService = "service=", service;
    if (recordExists<Sale>(byService) || recordExists<PackageBuy>(byService)
        || recordExists<PackageUse>(byService))
        return QStringLiteral("這服務有使用記錄, 不能刪除.");
    return {};
}

QString importServiceRow(const ServiceSheetRow& sheetRow)
{
    const std::string id = sheetRow.id.toStdString();
    if (serviceIdTaken(id))
        return "服務編號 '" + sheetRow.id + "' 己存在, 不能輸入.";
    // Sheet cells may group thousands, as the sheet shows them.
    const std::optional<int64_t> minute
        = typedInteger(sheetRow.minute, 0, std::numeric_limits<int2>::max(), Grouping::Thousands);
    if (!minute)
        return QStringLiteral("第%1行的時間 '%2' 錯誤, 不能輸入.").arg(sheetRow.row).arg(sheetRow.minute);
    const std::optional<double> price = typedDecimal(sheetRow.price, 0, amountHighest, Grouping::Thousands);
    if (!price)
        return QStringLiteral("第%1行的價錢 '%2' 錯誤, 不能輸入.").arg(sheetRow.row).arg(sheetRow.price);

    Service service;
    const std::string categoryName = sheetRow.category.toStdString();
    service.category = recordNamed<ServiceCategory>(categoryName);
    if (service.category.isNull()) {
        ServiceCategory category;
        category.name = categoryName.c_str();
        service.category = insert(category);
    }
    const std::string periodName = sheetRow.period.toStdString();
    service.period = recordNamed<ServicePeriod>(periodName);
    if (service.period.isNull()) {
        ServicePeriod period;
        period.name = periodName.c_str();
        service.period = insert(period);
    }
    service.id = id.c_str();
    service.minute = int2(*minute);
    service.price = *price;
    insert(service);
    return {};
}

QString servicePackageType(const Service& service, const QString& priceText)
{
    return nameOf(service.period) + QStringLiteral(" 分鐘: ") + QString::number(service.minute)
        + QStringLiteral(" 價格: ") + priceText;
}
