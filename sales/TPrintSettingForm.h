#pragma once

#include "data/KesraBuffer.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
namespace Ui {
class TPrintSettingForm;
}

// The member-card print set-up ("會員咭列印設定"): printer, font and the header and footer pictures,
// kept in the one PrintSetup row. Creating it reads the row (inserting one, uncommitted, when there
// is none); "儲存" stores the choices and commits; every close rolls back, so a row that was never
// saved goes again.
class TPrintSettingForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintSettingForm(QWidget* owner = nullptr);
    ~TPrintSettingForm() override;

public slots:
    void nameFontClick();
    void imageButtonClick();
    void BitBtn1Click();
    void saveButtonClick();
    void uCancelClick();

protected:
    void done(int result) override;

private:
    void choosePicture(QLineEdit* path, QLabel* picture);

    std::unique_ptr<Ui::TPrintSettingForm> ui;
    KesraBuffer texts;
};
