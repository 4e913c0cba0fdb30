#pragma once

#include "ui/TListBaseForm.h"

#include <memory>

namespace Ui {
class TBeautyListForm;
}

// The beauty goods: added, renamed, deleted (refused once any member received the good), printed
// and exported. As a picker (actionPanel hidden by the caller) the caller reads the chosen good
// with dbReference<Beauty>(list.chosenId()) after mrOk.
class TBeautyListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 1;

    explicit TBeautyListForm(QWidget* owner = nullptr);
    ~TBeautyListForm() override;

    void refreshList() override;

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TBeautyListForm> ui;
};
