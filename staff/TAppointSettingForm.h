#pragma once

#include <QDialog>
#include <memory>

struct Setting;
class TALEdit;
namespace Ui {
class TAppointSettingForm;
}

// The appointment book's hours and slot length: "時間由:" the first slot's start "至" the end "每"
// the length "分鐘一節". The times are "HH:MM"; an end past midnight is written past 24:00 ("26:00").
// Every way of closing saves the fields into the Setting row and commits; fields that cannot make a
// slot (see readSettingTexts) are refused with "數值錯誤." and the window stays open.
class TAppointSettingForm : public QDialog {
    Q_OBJECT

public:
    explicit TAppointSettingForm(QWidget* owner = nullptr);
    ~TAppointSettingForm() override;

    TALEdit* fromTime() const;
    TALEdit* toTime() const;
    TALEdit* minute() const;

    // Copies the fields into the record; false, the record unchanged, when they are refused.
    bool readSetting(Setting& setting) const;

public slots:
    void helpActionExecute();
    void exitActionExecute();

protected:
    void done(int result) override;

private:
    bool saveSetting();

    std::unique_ptr<Ui::TAppointSettingForm> ui;
};
