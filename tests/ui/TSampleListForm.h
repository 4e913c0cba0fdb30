#pragma once

#include "ui/TListBaseForm.h"

#include <memory>

class QLabel;
class TALEdit;
class TXiButton;
namespace Ui {
class TSampleListForm;
}

// How a sample list picks and fills its grid.
struct SampleListOptions {
    bool pickOnClick = true;
    bool listModePicks = false;
    // Negative: paged; else every match, asking first above this many.
    int askAbove = -1;
};

// A list of beauty goods built on the list base, for driving the base as a user would: a name
// filter, a name dialog that refuses a name already taken, a delete refused for a good that a
// member received, and an import of names from column A.
class TSampleListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 1;

    explicit TSampleListForm(QWidget* owner = nullptr, SampleListOptions options = {});
    ~TSampleListForm() override;

    TALEdit* name() const;
    TXiButton* searchButton() const;
    TXiButton* previousButton() const;
    TXiButton* nextButton() const;
    QLabel* totalRecord() const;
    QLabel* displayRecord() const;

    void refreshList() override;

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    SheetRowImport rowImporter() override;

private:
    void searchButtonClick();

    std::unique_ptr<Ui::TSampleListForm> ui;
    int askAbove;
};
