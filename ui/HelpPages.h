#pragma once

#include <QString>

// Help pages live in the data folder's help folder, one per area of the program. A window's help
// action calls openHelpPage with its page path; a missing page is no error and shows nothing.
namespace HelpPage {
inline const QString index = QStringLiteral("\\help\\index.htm");
inline const QString setting = QStringLiteral("\\help\\setting.htm");
inline const QString activity = QStringLiteral("\\help\\activity.htm");
inline const QString member = QStringLiteral("\\help\\member.htm");
inline const QString service = QStringLiteral("\\help\\service.htm");
inline const QString employee = QStringLiteral("\\help\\employee.htm");
inline const QString discount = QStringLiteral("\\help\\discount.htm");
inline const QString other = QStringLiteral("\\help\\other.htm");
inline const QString beauty = QStringLiteral("\\help\\beauty.htm");
inline const QString buyPackage = QStringLiteral("\\help\\buyPackage.htm");
inline const QString usePackage = QStringLiteral("\\help\\usePackage.htm");
inline const QString package = QStringLiteral("\\help\\package.htm");
inline const QString appointment = QStringLiteral("\\help\\appointment.htm");
inline const QString sale = QStringLiteral("\\help\\sale.htm");
inline const QString productSale = QStringLiteral("\\help\\productSale.htm");
inline const QString product = QStringLiteral("\\help\\product.htm");
inline const QString report = QStringLiteral("\\help\\report.htm");
inline const QString pos = QStringLiteral("\\help\\pos.htm");
inline const QString purchase = QStringLiteral("\\help\\purchase.htm");
inline const QString a4 = QStringLiteral("\\help\\a4.htm");
inline const QString supplier = QStringLiteral("\\help\\supplier.htm");
inline const QString management = QStringLiteral("\\help\\management.htm");
inline const QString backupForm = QStringLiteral("\\help\\BackupForm.htm");
inline const QString install = QStringLiteral("\\help\\install.htm");
inline const QString serverBackup = QStringLiteral("\\server_help\\backup.htm");
} // namespace HelpPage

// The file that a page path ("\help\member.htm", either slash) names under the data folder, each
// part matched without regard to case; empty when there is none.
QString findHelpPage(const QString& dataFolder, const QString& pagePath);
// Opens the page of the data folder (mainDatabase's root path) with the desktop's default program
// when it exists. True when a page was opened.
bool openHelpPage(const QString& pagePath);
