#include "ui/TListForm.h"

#include "controls/ModalResult.h"
#include "ui_TListForm.h"

TListForm::TListForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TListForm>())
{
    ui->setupUi(this);
    ui->grid->setDisjunctRowSelect(true);
    ui->grid->setRowHeight(21);
    ui->grid->setColCount(1);
    ui->grid->setCell(0, 0, QStringLiteral("ID"));
    ui->grid->setColWidth(0, 1);
    connect(ui->grid, &StringGrid::cellDoubleClicked, this, &TListForm::gridDblClick);
    connect(ui->selectButton, &QAbstractButton::clicked, this, &TListForm::selectButtonClick);
    connect(ui->exitButton, &QAbstractButton::clicked, this, &TListForm::exitButtonClick);
}

TListForm::~TListForm() = default;

StringGrid* TListForm::grid() const
{
    return ui->grid;
}

void TListForm::gridDblClick(int col, int row)
{
    if (col >= 1 && row >= 1 && ui->grid->selection().top > 0)
        done(mrOk);
}

void TListForm::selectButtonClick()
{
    done(mrOk);
}
void TListForm::exitButtonClick()
{
    done(mrCancel);
}
