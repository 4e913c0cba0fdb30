#include "controls/DatePicker.h"

#include <QLocale>

TDatePicker::TDatePicker(QWidget* parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent)
{
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    setCalendarPopup(true);
    setMinimumDate(QDate(1970, 1, 2));
}
