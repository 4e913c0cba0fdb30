#pragma once

#include "reports/MemberReports.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TMemberSearchForm;
}

// The member report's filter ("會員選擇報表"): birth month and year, sex, only valid or VIP members,
// and a join-date range. "確定 F4" checks the typed numbers and closes with OK; "取消 Esc" cancels.
class TMemberSearchForm : public QDialog {
    Q_OBJECT

public:
    explicit TMemberSearchForm(QWidget* owner);
    ~TMemberSearchForm() override;

    MemberFilter filter() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();

private:
    std::unique_ptr<Ui::TMemberSearchForm> ui;
};
