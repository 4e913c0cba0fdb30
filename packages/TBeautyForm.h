#pragma once

#include "data/KesraBuffer.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TBeautyForm;
}

// The name of one beauty good. "儲存 F4" closes with mrOk once the name is not blank
// ("請輸入名稱." otherwise); "取消 Esc" with mrCancel. Names need not be unique.
class TBeautyForm : public QDialog {
    Q_OBJECT

public:
    explicit TBeautyForm(QWidget* owner = nullptr);
    ~TBeautyForm() override;

    void showBeauty(const char* name);
    // Sets the record's name field to the typed name, untrimmed; the text lives as long as the
    // dialog.
    void readBeauty(const char*& name);

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();

private:
    std::unique_ptr<Ui::TBeautyForm> ui;
    KesraBuffer buffer;
};
