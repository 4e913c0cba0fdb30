#pragma once

#include "data/KesraDatabase.h"
#include "ui/DatedListFilter.h"
#include "ui/TListBaseForm.h"

#include <initializer_list>

class TALEdit;
class TDatePicker;
class TXiButton;

// Where a row of a record without a member shows "非會員": in the number column, in the name
// column, or in neither.
enum class NonMemberText { InNumber, InName, None };

// What a dated list states about itself besides its row texts.
struct DatedListSetup {
    // Columns 1 on: the date, the member's number and the member's name, then the list's own.
    QList<ListColumn> columns;
    // Its page for helpAction, one of HelpPage::...
    QString helpPage;
    // The ColWidth type of its column widths.
    int widthType;
    NonMemberText nonMember = NonMemberText::None;
    // Delete asks "<deleteWhat> '<the chosen row's text in deleteColumn>' 嗎?".
    QString deleteWhat;
    int deleteColumn = 1;
    // Print: columns after lastTextColumn print right-aligned.
    bool landscape = false;
    int lastTextColumn = -1;
    // The column that orders the records of the members found by number (stored order by default).
    const char* numberOrder = "_oid";
    // Above this many records the user is asked before they are listed; 0: never. The numberOrder of
    // a list that asks is total (the default is).
    int askAbove = 0;
    // The texts of other records that its own columns show, as paths from its records
    // (dbReferredPaths), read with the records and then by their paths (dbReferredTexts).
    dbReferredPaths referred = {};
    bool maximized = true;
};

// The base of the lists of dated front-desk records (package purchases and uses, single and product
// sales, discount uses): the records of the DatedListFilter's range or member number, one a row,
// each row beginning with the record's date and member. Every such list changes a record, deletes
// one, exports and prints; it adds none (the main window books them).
//
// Writing one: its .ui holds `grid`, `actionPanel` (with a TXiButton per action), `fromDate`,
// `toDate`, `member` and `searchButton`. The constructor calls setupUi on a local form, then
// setUpDatedList; the list overrides refreshList, listing its table with listDated, and the hooks
// updateRecord and deleteRecord. For example:
//
//   Ui::TSaleListForm form;
//   form.setupUi(this);
//   setUpDatedList(form,
//       { .columns = { { "日期", 90 }, { "會員編號", 60 }, { "會員名稱", 100 },
//             { "經手人", 80 }, { "金額", 80, Qt::AlignRight } },
//           .helpPage = HelpPage::sale,
//           .widthType = widthType,
//           .deleteWhat = "刪除單次銷售",
//           .deleteColumn = 3 });
//
//   void TSaleListForm::refreshList()
//   {
//       // with .referred = { "employee.name" } in the setup
//       listDated<Sale>([](const Sale& sale, const dbReferredTexts& referred) {
//           return QStringList { referred.text("employee.name"), formatDecimals(sale.price) };
//       });
//   }
class TDatedListForm : public TListBaseForm {
    Q_OBJECT

public:
    TDatePicker* fromDate() const;
    TDatePicker* toDate() const;
    TALEdit* member() const;
    TXiButton* searchButton() const;

protected:
    explicit TDatedListForm(QWidget* owner);

    // Sets up the list from the widgets of its .ui (see above) and lists today's records.
    template <class Form> void setUpDatedList(const Form& form, const DatedListSetup& setup)
    {
        setUpWidgets(form.grid, form.actionPanel, { form.fromDate, form.toDate, form.member },
            form.searchButton, setup);
    }

    // Fills the grid with the records of T that the filter selects: columns 1 to 3 the record's date
    // (transDate) and member (member), the rest the texts `texts` gives for it, called as
    // texts(const T&, const dbReferredTexts&) with the texts of the list's `referred` paths first.
    // They and the member's number and name are read with the records, as joins would. Returns the
    // rows listed.
    template <class T, class Texts> int listDated(Texts texts)
    {
        return listReferring<T>(
            filter.condition(dated.numberOrder), referredPaths,
            [&](const T& record, dbReference<T>, const dbReferredTexts& found) {
                return textsOf(record, texts, found);
            },
            dated.askAbove);
    }
    // Shows the stored record `ref` in the window that changes it, through show(const T&), and
    // commits: the change starts from there. False when the record is gone.
    template <class T, class Show> bool showForChange(dbReference<T> ref, Show show)
    {
        dbCursor<T> record;
        if (!record.at(ref))
            return false;
        show(*record.get());
        mainDatabase.commit();
        return true;
    }
    // The texts listDated shows for the stored record `ref`, columns 1 on; none when it is gone.
    template <class T, class Texts> QStringList rowTexts(dbReference<T> ref, Texts texts)
    {
        dbQuery stored;
        stored = "_oid=", ref;
        QStringList row;
        forEachRecord<T>(
            stored, referredPaths, [&](const T& record, dbReference<T>, const dbReferredTexts& found) {
                row = textsOf(record, texts, found);
            });
        return row;
    }
    // Writes columns 1 on of a changed record's row, but for the columns in `kept`, which show what
    // was listed until the next search.
    void rewriteRow(int row, const QStringList& texts, std::initializer_list<int> kept = {});
    // Commits the stored change of `ref` and rewrites its row (rowTexts, rewriteRow).
    template <class T, class Texts>
    void commitChange(int row, dbReference<T> ref, Texts texts, std::initializer_list<int> kept)
    {
        const QStringList changed = rowTexts(ref, texts);
        mainDatabase.commit();
        rewriteRow(row, changed, kept);
    }
    QString deleteQuestion(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    void setUpWidgets(StringGrid* listGrid, QWidget* panel, const DatedListFilter& datedFilter,
        TXiButton* searchButton, const DatedListSetup& setup);
    // A record's row: the date and member, then what `texts` gives.
    template <class T, class Texts>
    QStringList textsOf(const T& record, Texts& texts, const dbReferredTexts& found) const
    {
        QStringList row = datedTexts(record.transDate, found);
        row += texts(record, found);
        return row;
    }
    // Columns 1 to 3, with room for the rest: the member's number and name are among the referred
    // texts `found`.
    QStringList datedTexts(dbDateTime date, const dbReferredTexts& found) const;

    // The list's referred paths, and the member's number and Chinese name.
    dbReferredPaths referredPaths;
    DatedListSetup dated;
    DatedListFilter filter;
    TXiButton* search = nullptr;
};
