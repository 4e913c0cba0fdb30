#pragma once

#include <QDialog>
#include <memory>

class TRadioGroup;
namespace Ui {
class TSystemForm;
}

// The POS device settings: the cash drawer's connection on one page, the pole display's port on
// the other, each with a test button that tries the choice on the screen before it is saved. OK
// makes the choices the program's drawerPort and displayPort; the caller stores them.
class TSystemForm : public QDialog {
    Q_OBJECT

public:
    explicit TSystemForm(QWidget* owner = nullptr);
    ~TSystemForm() override;

    // Item index = drawer code (0 to 11).
    TRadioGroup* drawer() const;
    // Item index = display code (0 to 8).
    TRadioGroup* display_port() const;

public slots:
    void YesActionExecute();
    void NoActionExecute();
    void helpActionExecute();
    void openButtonClick();
    void displayButtonClick();

private:
    std::unique_ptr<Ui::TSystemForm> ui;
};

// Shows the device settings on the stored SystemConfig row (made when there is none); on OK writes
// both choices into the row and commits, on any other ending rolls back. True on OK.
bool editSystemConfig(QWidget* owner);
