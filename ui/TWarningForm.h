#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class TXiButton;
namespace Ui {
class TWarningForm;
}

// The large red warning behind warningBox: "是, 確認 F4" (hidden unless asked for) closes it with
// mrOk, the other button (Esc) with mrCancel.
class TWarningForm : public QDialog {
    Q_OBJECT

public:
    explicit TWarningForm(QWidget* owner = nullptr);
    ~TWarningForm() override;

    QLabel* msg() const;
    TXiButton* YesButton() const;
    TXiButton* NoButton() const;
    QAction* noAction() const;

public slots:
    void YesActionExecute();
    void noActionExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TWarningForm> ui;
};
