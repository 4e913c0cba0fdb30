#pragma once

#include <QDialog>
#include <memory>

class StringGrid;
namespace Ui {
class TListForm;
}

// A one-column pick list. The grid starts with the hidden column 0 "ID" (width 1); the caller adds
// its columns and one row per item with the item's object identifier in column 0, shows the list
// and, on mrOk, reads every selected row (grid()->selectedRows(); Ctrl selects several).
class TListForm : public QDialog {
    Q_OBJECT

public:
    explicit TListForm(QWidget* owner = nullptr);
    ~TListForm() override;

    StringGrid* grid() const;

public slots:
    void selectButtonClick();
    void exitButtonClick();

private:
    void gridDblClick(int col, int row);

    std::unique_ptr<Ui::TListForm> ui;
};
