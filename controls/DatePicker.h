#pragma once

#include <QDateTimeEdit>

// The date picker of the windows: shows the date in the short date format of the user's locale
// with a calendar to choose from, and keeps the time of day of the moment it was given, so that
// choosing another day leaves the time as it was. Days before 2 January 1970 cannot be chosen: the
// database has no date there.
class TDatePicker : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit TDatePicker(QWidget* parent = nullptr);
};
