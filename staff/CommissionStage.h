#pragma once

#include "data/StaffRecords.h"

#include <QString>
#include <vector>

// One row of an employee's service commissions as the employee dialog lists it.
struct StagedCommission {
    oid_t stored = 0; // the Commission row it shows; 0 for a row added in the dialog
    dbReference<ServiceCategory> category;
    QString categoryName;
    double price = 0; // a fixed amount when 1 or more, otherwise a rate
};

// The service commissions of one employee while its dialog is open: the dialog changes them here
// and the employee list writes them with the employee when the dialog is saved, so that a cancelled
// dialog changes nothing.
class CommissionStage {
public:
    // Lists the Commission rows of `employee` in table order (none for a null employee).
    void load(dbReference<Employee> employee);

    const std::vector<StagedCommission>& rows() const { return listed; }
    // Whether a row shows a category of this name.
    bool lists(const QString& categoryName) const;

    void add(dbReference<ServiceCategory> category, const QString& categoryName, double price);
    void change(int index, double price);
    void remove(int index);
    void clear();
    // Appends the Commission rows of `other`, in table order, as new rows.
    void importFrom(dbReference<Employee> other);

    // Makes the stored Commission rows of `employee` what the stage lists: removes the rows taken out,
    // writes changed rates and inserts the new rows. Nothing is committed.
    void store(dbReference<Employee> employee) const;

private:
    std::vector<StagedCommission> listed;
    std::vector<oid_t> removed;
};
