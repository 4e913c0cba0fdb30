#include "packages/TPackageListForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "packages/PackageOffers.h"
#include "packages/TPackageForm.h"
#include "ui/HelpPages.h"
#include "ui_TPackageListForm.h"

TPackageListForm::TPackageListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TPackageListForm>())
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "購買次數", 80 }, { "贈送次數", 80 }, { "購買金額", 80 }, { "贈送金額", 80 },
              { "摘要", 330 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::package,
            .widthType = widthType,
            .rowHeight = 32 });
    refreshList();
}

TPackageListForm::~TPackageListForm() = default;

void TPackageListForm::refreshList()
{
    listRecords<Package>(packageOfferQuery(categoryFilter, countFilter), [](const Package& offer) {
        return QStringList { QString::number(offer.count), QString::number(offer.countFree),
            plainNumberText(offer.price), plainNumberText(offer.priceFree),
            QString::fromUtf8(offer.description) };
    });
}

void TPackageListForm::insertRecord()
{
    TPackageForm dialog(this);
    runRecordDialog(dialog, [&] {
        Package offer;
        dialog.readPackage(offer);
        insert(offer);
        refreshList();
        return true;
    });
}

void TPackageListForm::updateRecord(int, oid_t id)
{
    const dbReference<Package> ref(id);
    TPackageForm dialog(this);
    {
        dbCursor<Package> stored;
        if (!stored.at(ref))
            return;
        dialog.showPackage(*stored.get());
    }
    runRecordDialog(dialog, [&] {
        dbCursor<Package> stored(dbCursorForUpdate);
        if (!stored.at(ref))
            throw dbException(0, "這套票贈送已不存在.");
        dialog.readPackage(*stored.get());
        stored.update();
        refreshList();
        return true;
    });
}

QString TPackageListForm::deleteQuestion(int, oid_t)
{
    return QStringLiteral("刪除套票贈送嗎?");
}

bool TPackageListForm::deleteRecord(int, oid_t id)
{
    dbCursor<Package> offer(dbCursorForUpdate);
    if (offer.at(dbReference<Package>(id)))
        offer.remove();
    return true;
}

dbReference<Package> TPackageListForm::takenOffer(bool showEmpty)
{
    const int listed = grid->rowCount() - 1;
    if (listed == 1)
        return dbReference<Package>(objectId(1));
    if ((listed > 1 || showEmpty) && exec() == mrOk)
        return dbReference<Package>(chosenId());
    return {};
}
