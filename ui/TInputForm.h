#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class TALEdit;
class TXiButton;
namespace Ui {
class TInputForm;
}

// The one-line text dialog behind askText: "確定 F4" (mrOk, refused on an empty text unless
// allowEmpty), Enter in the field (mrOk when the trimmed text is not empty), "取消 Esc" (mrCancel).
class TInputForm : public QDialog {
    Q_OBJECT

public:
    explicit TInputForm(QWidget* owner = nullptr);
    ~TInputForm() override;

    QLabel* msg() const;
    TALEdit* inputText() const;
    TXiButton* YesButton() const;
    TXiButton* NoButton() const;

    bool allowEmpty = false;

public slots:
    void YesActionExecute();
    void NoActionExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void inputTextKeyDown(int& key);
    void FormShow();

    std::unique_ptr<Ui::TInputForm> ui;
};
