#pragma once

#include "data/dbTypes.h"

#include <QDialog>
#include <memory>

class TXiButton;
namespace Ui {
class TSettingForm;
}

// The settings hub "系統設定": one button for each list or set-up window of the back office, each
// enabled by one right of the person who opened it. Every opener shows its window modally, owned by
// the hub, and destroys it after; the windows do their own committing. Help (F1), close (Esc) and
// the hidden clearing of all transaction data (Ctrl+Alt+R) are not tied to a right.
class TSettingForm : public QDialog {
    Q_OBJECT

public:
    explicit TSettingForm(QWidget* owner = nullptr);
    ~TSettingForm() override;

    // Enables each right's control exactly when `rights` holds the right (permissionRights); the
    // hub starts with none. The rights also decide the clearing of transaction data.
    void enableRights(int4 rights);

    TXiButton* button(const char* name) const;

public slots:
    void memberActionExecute();
    void serviceActionExecute();
    void employeeActionExecute();
    void productButtonClick();
    void packagetActionExecute();
    void packageBuyActionExecute();
    void packageUseActionExecute();
    void saleActionExecute();
    void saleProductActionExecute();
    void discountUseActionExecute();
    void beautyButtonClick();
    void discountActionExecute();
    void paymentButtonClick();
    void backupActionExecute();
    void supplierButtonClick();
    void reportButtonClick();
    void poButtonClick();
    // The receipt layout, then its decimals box becomes the program's decimals, saved or not.
    void printBackButtonClick();
    // The member-card print set-up, kept beside the receipt layout under the same right.
    void memberCardButtonClick();
    // The POS device settings, stored and committed on OK, rolled back otherwise.
    void systemButtonClick();
    void helpActionExecute();
    void exitActionExecute();
    void resetActionExecute();

private:
    std::unique_ptr<Ui::TSettingForm> ui;
    int4 rights = 0;
};
