#pragma once

#include <QString>

class QWidget;

// The file dialogs of the exports and imports. Modal and drawn by the application (not the
// desktop's), so tests answer them as a user would.
namespace reportDialogs {

// The file chosen, or empty when cancelled. filter in Qt's form ("Excel File (*.xls);;...").
QString saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);
QString openFileName(QWidget* parent, const QString& filter);

} // namespace reportDialogs
