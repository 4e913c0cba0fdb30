#pragma once

#include "data/StaffRecords.h"

#include <functional>

class QAbstractButton;
class QWidget;
class TALEdit;

// One employee of a front-desk window: the number box, the name shown beside it and the
// reference. Enter in the number looks it up (an empty number clears the employee, an unknown one
// says "找不到員工編號." and clears it); the picker button takes the employee picked, and Cancel
// clears it.
class EmployeeChoice {
public:
    // The window's employee picker (pickEmployee with the window's role); null on Cancel.
    using Picker = std::function<dbReference<Employee>()>;

    EmployeeChoice(QWidget* window, TALEdit* id, TALEdit* name, Picker pick);

    // Wires Enter in the number box and the picker button, each through the action guard;
    // `chosen` runs after an employee was found or picked.
    void connect(QAbstractButton* pickButton, const std::function<void()>& chosen);

    // Enter in the number box: true when an employee was found.
    bool lookUp();
    // The picker: true when an employee was picked.
    bool pick();
    // A stored employee in the boxes; none (or one no longer stored) leaves them empty.
    void show(dbReference<Employee> employee);

    dbReference<Employee> ref() const { return chosen; }

private:
    QWidget* window;
    TALEdit* id;
    TALEdit* name;
    Picker picker;
    dbReference<Employee> chosen;
};
