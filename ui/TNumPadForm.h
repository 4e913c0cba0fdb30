#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
namespace Ui {
class TNumPadForm;
}

// An on-screen keypad for touch-screen counters that edits one number as text in `num`. The caller
// shows it modally and, on mrOk, copies num's text into its field (for a password it first sets
// num's echo mode to QLineEdit::Password).
class TNumPadForm : public QDialog {
    Q_OBJECT

public:
    explicit TNumPadForm(QWidget* owner = nullptr);
    ~TNumPadForm() override;

    QLineEdit* num() const;

public slots:
    // A key of the pad: "0" to "9", "00", "." or "-".
    void Button1Click(const QString& key);
    void saveActionExecute();
    void cancelActionExecute();
    void clearActionExecute();

private:
    std::unique_ptr<Ui::TNumPadForm> ui;
};
