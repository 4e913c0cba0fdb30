#pragma once

#include "data/dbTypes.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class StringGrid;
class TALEdit;
class TXiButton;
struct Member;
namespace Ui {
class TMainForm;
}

// The main window: the shop's name, the member grid with its search bar and page buttons, and the
// front-desk actions. Its first show runs the program's start-up.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int pageSize = 100;
    // The grid type under which the main grid's column widths are stored.
    static constexpr int gridType = 0;

    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Set when the start-up failed and the window closes itself without asking.
    bool closing = false;
    // The index, among the search's matches, of the first row shown; a multiple of pageSize.
    int pageOffset = 0;

    StringGrid* grid() const;
    QLabel* company() const;
    TALEdit* id() const;
    TALEdit* hkid() const;
    TALEdit* english() const;
    TALEdit* chinese() const;
    TALEdit* tel() const;
    TXiButton* searchButton() const;
    TXiButton* clearButton() const;
    TXiButton* previousButton() const;
    TXiButton* nextButton() const;
    // The status bar's texts: 0 the number of matches, 1 the rows shown.
    QString statusText(int panel) const;
    QAction* action(const char* name) const;

public slots:
    // The start-up; only the first call does anything.
    void FormShow();
    void searchMembers();
    void searchButtonClick();
    void clearButtonClick();
    void previousButtonClick();
    void nextButtonClick();
    // "預約管理 F7": the appointment book, shown in place of the main window.
    void appActionExecute();
    void closeActionExecute();
    // F3: a package purchase for the selected member, booked and committed on OK.
    void packageBuyActionExecute();
    // F4: a package use by the selected member, booked and committed on OK, then the daily backup;
    // a shared package's double click finds its owner instead.
    void packageUseActionExecute();
    // F6: a product sale for the selected member, booked and committed on OK.
    void productActionExecute();
    // "單次消費 F5": a single sale for the selected member, booked and committed on OK.
    void saleActionExecute();
    // "消費查詢 F2": the renewal when due, the birthday and remark notes, then the selected member's
    // activity window; commits after it closes.
    void activityActionExecute();
    // A double click on a member's data cell runs F2.
    void gridDblClick(int col, int row);
    // The renewal dialog when the member's renewal has fallen due; on OK the renewal is stored and
    // committed. True when the dialog was shown.
    bool checkRenewal(dbReference<Member> member);
    // F1: the program's help page.
    void helpActionExecute();
    // F8: a discount use of the selected member, stored and committed on OK.
    void discountActionExecute();
    // F9: beauty goods handed to the selected member, stored (not yet complete) and committed on OK.
    void beautyActionExecute();
    // F10 "加入": a new member, stored once its number is free and its e-mail address accepted;
    // the search then runs again from the first page and commits.
    void addActionExecute();
    // F11: the rights of whoever is at the keyboard, the settings hub with them, then the search
    // again at the page shown.
    void settingActionExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void failStartUp(const QString& message);
    void idKeyPress(QChar& key);
    void clearSearchFields();
    void showPage(int matches);
    void showBackgroundPicture();
    QList<TALEdit*> searchFields() const;
    // The top row of the grid's selection; 0 when no member row is selected.
    int selectedMemberRow() const;
    // Searches the owner's number alone (the search fields cleared) and appends the member row that
    // was selected below the result.
    void jumpToOwner(const QString& ownerNumber);
    void connectDeskActions();
    // After the closing question's Yes: the on-exit backup, then the About box.
    void finishShutDown();

    std::unique_ptr<Ui::TMainForm> ui;
    QLabel* totalPanel;
    QLabel* rangePanel;
};
