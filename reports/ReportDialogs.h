#pragma once

#include <QString>

class QWidget;

// The message boxes and file dialogs of the print preview and the exports. Modal and
// application-drawn, so tests answer them as a user would.
namespace reportDialogs {

void info(QWidget* parent, const QString& text);
void warning(QWidget* parent, const QString& text);
bool confirm(QWidget* parent, const QString& text);
// The file chosen, or empty when cancelled. filter in Qt's form ("Excel File (*.xls);;...").
QString saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);
QString openFileName(QWidget* parent, const QString& filter);

} // namespace reportDialogs
