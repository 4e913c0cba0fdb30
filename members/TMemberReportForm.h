#pragma once

#include "ui/TListBaseForm.h"

#include <initializer_list>
#include <memory>

namespace Ui {
class TMemberReportForm;
}

// The member report: a read-only list of the members another window chose, by member number, with
// their telephone numbers. Print heads the page with the shop's name and the window's caption;
// export speaks English. The caller gives the title and a condition on Member:
//
//   dbQuery serviceIs;
//   serviceIs = "service=", service;
//   TMemberReportForm report(this, "服務編號: '" + serviceId + "' 會員報表.",
//       TMemberReportForm::membersWith<Sale, PackageUse, PackageBuy>(serviceIs));
//   report.exec();
class TMemberReportForm : public TListBaseForm {
    Q_OBJECT

public:
    // Captioned `title`, listing the members that `members` (a condition on Member without an
    // order) selects, in member-number order.
    TMemberReportForm(QWidget* owner, const QString& title, const dbQuery& members);
    ~TMemberReportForm() override;

    // A condition on Member: the member owns (through the record's `member` field) at least one
    // record of one of the types Records that meets `condition`, a condition on that record's table.
    template <class... Records> static dbQuery membersWith(const dbQuery& condition)
    {
        return ownersOf({ Records::dbTableName... }, condition);
    }

    void refreshList() override;

protected:
    PrintLayout printLayout() const override;

private:
    static dbQuery ownersOf(std::initializer_list<const char*> tables, const dbQuery& condition);

    std::unique_ptr<Ui::TMemberReportForm> ui;
    dbQuery members;
};
