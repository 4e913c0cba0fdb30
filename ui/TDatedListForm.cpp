#include "ui/TDatedListForm.h"

#include "controls/XiButton.h"
#include "data/Dates.h"

#include <algorithm>

TDatedListForm::TDatedListForm(QWidget* owner)
    : TListBaseForm(owner)
{
}

void TDatedListForm::setUpWidgets(StringGrid* listGrid, QWidget* panel, const DatedListFilter& datedFilter,
    TXiButton* searchButton, const DatedListSetup& setup)
{
    dated = setup;
    referredPaths = setup.referred;
    referredPaths.insert(referredPaths.end(), { "member.id", "member.chinese" });
    filter = datedFilter;
    search = searchButton;
    setUpList(listGrid, panel,
        { .columns = setup.columns,
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = setup.helpPage,
            .widthType = setup.widthType });
    filter.setUp(this, search, [this] { refreshList(); });
    if (setup.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TDatePicker* TDatedListForm::fromDate() const
{
    return filter.fromDate;
}

TDatePicker* TDatedListForm::toDate() const
{
    return filter.toDate;
}

TALEdit* TDatedListForm::member() const
{
    return filter.member;
}

TXiButton* TDatedListForm::searchButton() const
{
    return search;
}

QStringList TDatedListForm::datedTexts(dbDateTime date, const dbReferredTexts& found) const
{
    QStringList texts;
    texts.reserve(dated.columns.size());
    texts << QString::fromUtf8(toDateText(date));
    const std::optional<QString>& number = found.found("member.id");
    if (number) {
        texts << *number << found.text("member.chinese");
    } else {
        const QString nonMember = QStringLiteral("非會員");
        texts << (dated.nonMember == NonMemberText::InNumber ? nonMember : QString())
              << (dated.nonMember == NonMemberText::InName ? nonMember : QString());
    }
    return texts;
}

void TDatedListForm::rewriteRow(int row, const QStringList& texts, std::initializer_list<int> kept)
{
    for (int col = 1; col <= texts.size(); ++col)
        if (std::find(kept.begin(), kept.end(), col) == kept.end())
            grid->setCell(col, row, texts[col - 1]);
}

QString TDatedListForm::deleteQuestion(int row, oid_t)
{
    return dated.deleteWhat + " '" + grid->cells(dated.deleteColumn, row) + "' 嗎?";
}

PrintLayout TDatedListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.landscape = dated.landscape;
    layout.lastTextColumn = dated.lastTextColumn;
    return layout;
}
