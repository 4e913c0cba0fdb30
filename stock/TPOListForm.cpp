#include "stock/TPOListForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "stock/PurchaseLines.h"
#include "stock/PurchaseOrders.h"
#include "stock/TCategoryForm.h"
#include "stock/TPOForm.h"
#include "stock/TPOReceiptForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TPOListForm.h"

#include <QAction>
#include <QComboBox>

namespace {

constexpr int portraitWidth = 700;
constexpr int daysShown = 30;
constexpr int orderedColumn = 5;
constexpr int amountColumn = 7;

const QString numberTaken = QStringLiteral("採購編號已存在");

QStringList rowTextsOf(const dbRow& row)
{
    return { QString::fromUtf8(toDateText(dbDateTime(row.integer(orderDate)))),
        QString::fromStdString(row.text(orderCategory)), QString::number(row.integer(orderNumber)),
        row.isNull(orderSupplier) ? QStringLiteral("非供應商")
                                  : QString::fromStdString(row.text(orderSupplier)),
        formatMoney(row.real(orderOrdered)), formatMoney(row.real(orderReceived)),
        formatDecimals(row.real(orderAmount)),
        row.integer(orderCancelled) != 0 ? QStringLiteral("是") : QStringLiteral("否"),
        QString::fromStdString(row.text(orderRemark)) };
}

QString typedNumber(const TPOForm& dialog)
{
    return dialog.findChild<TALEdit*>(QStringLiteral("id"))->text();
}

QComboBox* categoryBox(const TPOForm& dialog)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("category"));
}

} // namespace

TPOListForm::TPOListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TPOListForm>())
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    const Qt::Alignment right = Qt::AlignRight;
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "類別", 50 }, { "編號", 50 }, { "供應商名稱", 160 },
              { "採購數量", 50, right }, { "存入數量", 50, right }, { "總金額", 80, right },
              { "己注銷", 40, right }, { "備註", 100, right } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::purchase,
            .widthType = widthType,
            .rowHeight = 32,
            .pickOnClick = false });
    deleteAction->setText(QStringLiteral("注銷 F4"));
    deleteAction->setToolTip(QStringLiteral("注銷採購記錄"));

    const QDateTime now = toDateTime(dbDateTime::current());
    ui->toDate->setDateTime(now);
    ui->fromDate->setDateTime(QDateTime(now.date().addDays(-daysShown), QTime(0, 0)));
    ui->id->SetCharCase(ecUpperCase);
    ui->remark->SetCharCase(ecUpperCase);
    for (TALEdit* field : { ui->id, ui->remark })
        guardedOnEnter(this, field, [this] { refreshList(); });
    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refreshList(); }));
    for (QComboBox* box : { ui->category, ui->cancel })
        connect(box, &QComboBox::currentIndexChanged, this, guarded(this, [this] { refreshList(); }));
    connect(
        ui->receiptButton, &QAbstractButton::clicked, this, guarded(this, [this] { receiptButtonClick(); }));

    fillCategories();
    refreshList();
}

TPOListForm::~TPOListForm() = default;

void TPOListForm::fillCategories(const QString& chosen)
{
    QList<dbReference<PurchaseOrderCategory>> categories;
    fillCategoryBox(ui->category, categories);
    const QSignalBlocker quiet(ui->category);
    ui->category->insertItem(0, QStringLiteral("所有"));
    ui->category->setCurrentIndex(std::max(0, int(ui->category->findText(chosen))));
}

void TPOListForm::followCategories(const TPOForm& dialog)
{
    if (dialog.categoriesChanged)
        fillCategories(categoryBox(dialog)->currentText());
}

PurchaseOrderFilter TPOListForm::filter() const
{
    PurchaseOrderFilter found;
    found.from = toDbDateTime(ui->fromDate->dateTime());
    found.lastDay = ui->toDate->date();
    if (ui->category->currentIndex() > 0)
        found.category = ui->category->currentText();
    found.number = ui->id->text();
    found.remark = ui->remark->text();
    found.state = PurchaseOrderState(ui->cancel->currentIndex());
    return found;
}

void TPOListForm::refreshList()
{
    const int listed = listRows(purchaseOrderSearch(filter()), rowTextsOf);
    ui->statusBar->setText(QStringLiteral("顯示貨品數量: ") + QString::number(listed));
}

void TPOListForm::insertRecord()
{
    TPOForm dialog(this);
    if (ui->category->currentIndex() > 0) {
        // Chosen by name: the window lists the categories as they are now.
        QComboBox* box = categoryBox(dialog);
        box->setCurrentIndex(box->findText(ui->category->currentText()));
        dialog.categoryChange();
    }
    dialog.setOrderNumber(QString::number(nextPurchaseOrderNumber()));
    runRecordDialog(dialog, [&] {
        dialog.saved = false;
        if (purchaseOrderNumberTaken(typedNumber(dialog))) {
            infoBox(numberTaken, this);
            return false;
        }
        PurchaseOrder order;
        if (!dialog.readPurchaseOrder(order))
            return false;
        order.cancel = false;
        insert(order);
        dialog.saved = true;
        followCategories(dialog);
        refreshList();
        return true;
    });
    followCategories(dialog);
}

void TPOListForm::updateRecord(int row, oid_t id)
{
    const dbReference<PurchaseOrder> ref(id);
    int storedNumber = 0;
    TPOForm dialog(this);
    {
        dbCursor<PurchaseOrder> order;
        if (!order.at(ref))
            return;
        if (order->cancel) {
            infoBox(QStringLiteral("不能更改已注銷的採購記錄."), this);
            return;
        }
        storedNumber = order->id;
        dialog.showPurchaseOrder(*order.get());
    }
    runRecordDialog(dialog, [&] {
        dialog.saved = false;
        if (purchaseOrderNumberTaken(typedNumber(dialog), storedNumber)) {
            infoBox(numberTaken, this);
            return false;
        }
        dbCursor<PurchaseOrder> order(dbCursorForUpdate);
        if (!order.at(ref))
            throw dbException(0, "要更改的採購訂單已不存在.");
        if (!dialog.readPurchaseOrder(*order.get()))
            return false;
        order.update();
        dialog.saved = true;
        followCategories(dialog);
        for (const dbRow& changed : mainDatabase.selectRows(purchaseOrderRow(ref)))
            setRowTexts(row, rowTextsOf(changed));
        return true;
    });
    followCategories(dialog);
}

QString TPOListForm::deleteQuestion(int row, oid_t)
{
    return "刪除採購編號 '" + grid->cells(3, row) + "' 嗎?";
}

bool TPOListForm::deleteRecord(int, oid_t id)
{
    deletePurchaseOrder(dbReference<PurchaseOrder>(id));
    return true;
}

PrintLayout TPOListForm::printLayout() const
{
    double ordered = 0;
    double amount = 0;
    for (int row = 1; row < grid->rowCount(); ++row) {
        ordered += parseRealText(grid->cells(orderedColumn, row));
        amount += parseRealText(grid->cells(amountColumn, row));
    }
    PrintLayout layout = TListBaseForm::printLayout();
    layout.title = companyName;
    auto shortDate = [](const TDatePicker* picker) {
        return QString::fromUtf8(toDateText(toDbDateTime(picker->dateTime())));
    };
    layout.subtitle2 = QStringLiteral("由 ") + shortDate(ui->fromDate) + QStringLiteral(" 至 ")
        + shortDate(ui->toDate) + QStringLiteral("   總數量: ") + formatMoney(ordered)
        + QStringLiteral("   總金額: ") + formatDecimals(amount);
    layout.landscape = columnsWiderThan(portraitWidth);
    layout.y = 150;
    layout.lastTextColumn = 4;
    layout.commitFirst = true;
    return layout;
}

void TPOListForm::receiptButtonClick()
{
    {
        TPOReceiptForm layout(this);
        layout.loadPOLayout(0);
        layout.refreshClick();
        layout.exec();
    }
    mainDatabase.commit();
}
