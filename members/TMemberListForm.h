#pragma once

#include "data/MemberRecords.h"
#include "ui/TListBaseForm.h"

#include <memory>

class QLabel;
class TALEdit;
class TXiButton;
namespace Ui {
class TMemberListForm;
}

// The member list "會員列表": the members 100 to a page in member-number order, found by number,
// HKID (its beginning), English and Chinese name; members are added, changed and deleted through
// the member card, printed, exported and imported. It is also the member picker (pickMember).
class TMemberListForm : public TListBaseForm {
    Q_OBJECT

public:
    // The ColWidth type of its column widths.
    static constexpr int widthType = 6;

    explicit TMemberListForm(QWidget* owner = nullptr);
    ~TMemberListForm() override;

    TALEdit* id() const;
    TALEdit* hkid() const;
    TALEdit* english() const;
    TALEdit* chinese() const;
    TXiButton* searchButton() const;
    TXiButton* clearButton() const;
    TXiButton* previousButton() const;
    TXiButton* nextButton() const;
    QLabel* totalRecord() const;
    QLabel* displayRecord() const;

    // The page at pageOffset of the members the search fields find.
    void refreshList() override;

public slots:
    // From the first page.
    void searchButtonClick();
    // Empties the search fields and lists every member from the same page offset.
    void clearButtonClick();

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    SheetRowImport rowImporter() override;

private:
    void searchKeyPress(QChar& key);

    std::unique_ptr<Ui::TMemberListForm> ui;
};

// The member picker: the list with its action panel hidden; the member picked, or a null
// reference on Cancel.
dbReference<Member> pickMember(QWidget* owner);
