#pragma once

#include "data/StaffRecords.h"
#include "data/dbQuery.h"

#include <QString>
#include <cstdint>
#include <string>

// Employees: numbers, the list's search and the checks of a delete.

// The employees a picker offers: TEmployeeListForm::roleFilter. Any other value lists every employee.
namespace RoleFilter {
inline constexpr uint8_t any = 0;
inline constexpr uint8_t buyPackage = 1; // package purchases
inline constexpr uint8_t usePackage = 2; // package uses
inline constexpr uint8_t sale = 3; // single sales
inline constexpr uint8_t saleProduct = 4; // product sales
} // namespace RoleFilter

// The number proposed for a new employee: the largest id that is a whole number, plus 1; "1" when no
// id is one.
QString nextEmployeeNumber();

// Whether an employee other than `except` has exactly the number `id`.
bool employeeNumberTaken(const std::string& id, dbReference<Employee> except = {});

// The employees whose id equals the trimmed `id` (when not blank), whose name contains the trimmed
// `name` (when not blank, case-sensitively) and who may do the work of `roleFilter`, in table order.
dbQuery employeeListQuery(const QString& id, const QString& name, uint8_t roleFilter);

// Why the employee may not be deleted, the first of: a package use, a single sale, a package
// purchase, a product sale names the employee (purchases and product sales as either employee); ""
// when it may go.
QString employeeDeleteRefusal(dbReference<Employee> employee);

// Removes the employee with its Commission rows; appointments with the employee keep no employee.
// Nothing is committed.
void removeEmployee(dbReference<Employee> employee);
