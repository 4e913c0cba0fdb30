#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class TXiButton;
namespace Ui {
class TYesNoForm;
}

// The message and question dialog behind infoBox and confirmBox: Yes (F4, Y) closes it with
// mrOk, No (Esc, N) with mrNo; No holds the focus.
class TYesNoForm : public QDialog {
    Q_OBJECT

public:
    explicit TYesNoForm(QWidget* owner = nullptr);
    ~TYesNoForm() override;

    QLabel* msg() const;
    TXiButton* YesButton() const;
    TXiButton* NoButton() const;
    QAction* YesAction() const;
    QAction* NoAction() const;
    // Holds the caption of the single button of infoBox in its first line.
    QPlainTextEdit* Memo1() const;

public slots:
    void YesActionExecute();
    void NoActionExecute();

private:
    std::unique_ptr<Ui::TYesNoForm> ui;
};
