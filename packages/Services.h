#pragma once

#include "data/Records.h"
#include "data/dbCursor.h"

#include <QString>
#include <optional>
#include <string>

// Services with their categories and periods: the id a new service is offered, the checks before
// a category, period or service is deleted and one row of the service sheet. Everything works in the open
// transaction and commits nothing.

// The category or period (any record with a `name`) of exactly that name; null when none. Only its
// identifier is read, through the name's index: the import looks up two names for every row.
template <class T> dbReference<T> recordNamed(const std::string& name)
{
    dbQuery query;
    query = ("SELECT _oid FROM \"" + dbDescriptorOf<T>().name + "\" WHERE name=").c_str(), name, "LIMIT 1";
    const dbRow found = dbCurrentDatabase().selectRow(query);
    return found.size() > 0 ? dbReference<T>(oid_t(found.integer(0))) : dbReference<T>();
}

// The name of the category or period (any record with a `name`); empty for none.
template <class T> QString nameOf(dbReference<T> ref)
{
    dbCursor<T> cursor;
    return cursor.at(ref) ? QString::fromUtf8(cursor->name) : QString();
}

// The package type of a service as the package windows show it: its period's name, its minutes
// and `priceText`, its price shown the window's way.
QString servicePackageType(const Service& service, const QString& priceText);

// The id offered for a service of `category`: its greatest whole-number id + 1. Ids that are not
// whole numbers (digits only) are passed over; none left: no proposal.
std::optional<QString> proposedServiceId(dbReference<ServiceCategory> category);
// The id offered after a category was added: the greatest whole-number id of all services + 1000,
// "1001" when there is no service; no proposal when no id is a whole number.
std::optional<QString> proposedIdAfterNewCategory();

// Whether a service has exactly this id.
bool serviceIdTaken(const std::string& id);

// Why the category, period or service may not be deleted; empty when it may.
QString categoryDeleteRefusal(dbReference<ServiceCategory> category);
QString periodDeleteRefusal(dbReference<ServicePeriod> period);
QString serviceDeleteRefusal(dbReference<Service> service);

// One row of the service sheet, its cells trimmed.
struct ServiceSheetRow {
    int row = 0; // the sheet's row number, for messages
    QString category;
    QString period;
    QString id;
    QString minute;
    QString price;
};

// Inserts the service of a sheet row, with its category and period found by name or inserted.
// Returns the message that ends the import (the id is taken, the minutes are not a whole number
// from 0 to 32767, the price is not an amount from 0 to the highest; both may group thousands),
// or empty when the row was taken.
QString importServiceRow(const ServiceSheetRow& sheetRow);
