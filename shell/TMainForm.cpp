#include "shell/TMainForm.h"

#include "backup/TBackupForm.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/MemberSearch.h"
#include "members/Renewal.h"
#include "members/TMemberActivityForm.h"
#include "members/TMemberForm.h"
#include "members/TRenewForm.h"
#include "platform/StringGrid.h"
#include "sales/ProductSales.h"
#include "shell/FrontDeskBookings.h"
#include "shell/Startup.h"
#include "shell/TSettingForm.h"
#include "staff/TAppointMainForm.h"
#include "staff/TEmployeeLoginForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TAboutForm.h"
#include "ui_TMainForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QPixmap>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

struct GridColumn {
    const char* header;
    int width;
};

const GridColumn memberColumns[] = {
    { "ID", 1 },
    { "編號", 80 },
    { "英文名稱", 200 },
    { "中文名稱", 100 },
    { "身份證", 100 },
    { "住宅電話", 80 },
    { "公司電話", 80 },
    { "手提電話", 80 },
    { "VIP", 80 },
    { "套票", 50 },
};

} // namespace

TMainForm::TMainForm(QWidget* owner)
    : QMainWindow(owner)
    , ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    QFont designed("細明體");
    designed.setPixelSize(16);
    setFont(designed);

    totalPanel = new QLabel("總數: ", this);
    totalPanel->setMinimumWidth(100);
    rangePanel = new QLabel("顯示: ", this);
    rangePanel->setMinimumWidth(50);
    ui->StatusBar1->addWidget(totalPanel);
    ui->StatusBar1->addWidget(rangePanel);

    QFont headerFont = ui->company->font();
    headerFont.setPixelSize(28);
    headerFont.setBold(true);
    ui->company->setFont(headerFont);
    ui->previousButton->setFont(designed);
    ui->nextButton->setFont(designed);
    ui->previousButton->setEnabled(false);
    ui->nextButton->setEnabled(false);

    const std::pair<TXiButton*, QAction*> buttons[] = {
        { ui->activityButton, ui->activityAction },
        { ui->packageBuyButton, ui->packageBuyAction },
        { ui->packageUseButton, ui->packageUseAction },
        { ui->saleButton, ui->saleAction },
        { ui->productButton, ui->productAction },
        { ui->appButton, ui->appAction },
        { ui->discountButton, ui->discountAction },
        { ui->beautyButton, ui->beautyAction },
        { ui->helpButton, ui->helpAction },
        { ui->settingButton, ui->settingAction },
        { ui->closeButton, ui->closeAction },
        { ui->addButton, ui->addAction },
    };
    for (auto [button, bound] : buttons)
        button->setAction(bound);

    for (TALEdit* field : searchFields())
        field->setOnKeyPress([this](QChar& key) { idKeyPress(key); });
    for (TALEdit* field : { ui->id, ui->hkid, ui->english })
        field->SetCharCase(ecUpperCase);

    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    connect(ui->clearButton, &QAbstractButton::clicked, this, guarded(this, [this] { clearButtonClick(); }));
    connect(ui->previousButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { previousButtonClick(); }));
    connect(ui->nextButton, &QAbstractButton::clicked, this, guarded(this, [this] { nextButtonClick(); }));
    connect(ui->closeAction, &QAction::triggered, this, guarded(this, [this] { closeActionExecute(); }));
    connect(ui->packageBuyAction, &QAction::triggered, this, &TMainForm::packageBuyActionExecute);
    connect(ui->packageUseAction, &QAction::triggered, this,
        guarded(this, [this] { packageUseActionExecute(); }));
    connect(ui->productAction, &QAction::triggered, this, &TMainForm::productActionExecute);
    connect(ui->appAction, &QAction::triggered, this, guarded(this, [this] { appActionExecute(); }));
    connect(ui->saleAction, &QAction::triggered, this, guarded(this, [this] { saleActionExecute(); }));
    connect(
        ui->activityAction, &QAction::triggered, this, guarded(this, [this] { activityActionExecute(); }));
    connect(ui->grid, &StringGrid::cellDoubleClicked, this, &TMainForm::gridDblClick);
    connectDeskActions();

    StringGrid* grid = ui->grid;
    grid->setColCount(int(std::size(memberColumns)));
    for (int col = 0; col < grid->colCount(); ++col) {
        grid->setCell(col, 0, memberColumns[col].header);
        grid->setColWidth(col, memberColumns[col].width);
    }
    grid->setRowHeight(32);
    grid->setMultiRowSelect(true);

    setWindowState(Qt::WindowMaximized);
    setWindowTitle(windowTitle() + " (專業版)");
}

TMainForm::~TMainForm()
{
    mainDatabase.finishCheck(true);
}

StringGrid* TMainForm::grid() const
{
    return ui->grid;
}
QLabel* TMainForm::company() const
{
    return ui->company;
}
TALEdit* TMainForm::id() const
{
    return ui->id;
}
TALEdit* TMainForm::hkid() const
{
    return ui->hkid;
}
TALEdit* TMainForm::english() const
{
    return ui->english;
}
TALEdit* TMainForm::chinese() const
{
    return ui->chinese;
}
TALEdit* TMainForm::tel() const
{
    return ui->tel;
}
TXiButton* TMainForm::searchButton() const
{
    return ui->searchButton;
}
TXiButton* TMainForm::clearButton() const
{
    return ui->clearButton;
}
TXiButton* TMainForm::previousButton() const
{
    return ui->previousButton;
}
TXiButton* TMainForm::nextButton() const
{
    return ui->nextButton;
}
QString TMainForm::statusText(int panel) const
{
    return (panel == 0 ? totalPanel : rangePanel)->text();
}
QAction* TMainForm::action(const char* name) const
{
    return findChild<QAction*>(name);
}

QList<TALEdit*> TMainForm::searchFields() const
{
    return { ui->id, ui->hkid, ui->english, ui->chinese, ui->tel };
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The start-up may show messages and close the window: it runs once the window is up.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::FormShow()
{
    if (mainDatabase.isOpen())
        return;
    closing = false;
    // A start-up step that fails leaves data the program cannot work on: it has been rolled back
    // and shown, and the program ends.
    if (!runAction(this, [this] { startUp(); })) {
        closing = true;
        close();
    }
}

void TMainForm::startUp()
{
    bool checkDue = false;
    if (DatabaseStart start = startDatabase(mainDatabase, &checkDue); start != DatabaseStart::Ready) {
        failStartUp(startFailedMessage(start));
        return;
    }
    ui->company->setText(companyName);
    ui->grid->setColumnWidths(restoreColumnWidths(gridType, ui->grid->columnWidths()));
    runStartupDailyBackup(this);
    // A daily backup checks the database before it archives it. The check begins while no
    // transaction is open, right after the backup's commit.
    if (checkDue && !mainDatabase.checkedSinceOpen())
        checkDatabaseBehind(this);
    searchButtonClick();
    showBackgroundPicture();
}

void TMainForm::failStartUp(const QString& message)
{
    infoBox(message, this);
    closing = true;
    close();
}

void TMainForm::showBackgroundPicture()
{
    QPixmap picture(QString::fromStdString(mainDatabase.rootPath) + "/background.bmp");
    if (picture.isNull())
        return;
    // The picture is tiled behind the cells, which paint no background of their own.
    for (QTableView* view : ui->grid->findChildren<QTableView*>()) {
        QPalette palette = view->viewport()->palette();
        palette.setBrush(QPalette::Base, QBrush(picture));
        view->viewport()->setPalette(palette);
    }
}

void TMainForm::searchMembers()
{
    auto text = [](const TALEdit* field) { return field->text().trimmed().toStdString(); };
    const dbQuery query = memberSearchQuery(
        { text(ui->id), text(ui->hkid), text(ui->english), text(ui->chinese), text(ui->tel) });

    StringGrid* grid = ui->grid;
    grid->clearRows();
    KesraCursor<Member> members;
    const int matches = members.select(query);
    showPage(matches);
    if (matches > 0) {
        members.gotoRow(pageOffset);
        dbQuery usablePackages;
        const dbDateTime now = dbDateTime::current();
        const int rows = std::min(pageSize, matches - pageOffset);
        grid->setRowCount(rows + 1);
        for (int row = 1; row <= rows; ++row) {
            const Member* m = members.get();
            setUsablePackagesQuery(usablePackages, members.currentId(), now);
            const QString cells[] = { QString::number(members.currentOid()), QString::fromUtf8(m->id),
                QString::fromUtf8(m->english), QString::fromUtf8(m->chinese), QString::fromUtf8(m->hkid),
                QString::fromUtf8(m->homeTel), QString::fromUtf8(m->officeTel), QString::fromUtf8(m->mobile),
                m->vip ? "是" : "否", recordExists<PackageBuy>(usablePackages) ? "有" : "無" };
            for (int col = 0; col < int(std::size(cells)); ++col)
                grid->setCell(col, row, cells[col]);
            if (!members.gotoNext())
                break;
        }
        grid->selectRow(1);
    }
    mainDatabase.commit();
}

void TMainForm::showPage(int matches)
{
    if (matches == 0) {
        pageOffset = 0;
        totalPanel->setText("總數: 0");
        rangePanel->setText("顯示: ");
        ui->previousButton->setEnabled(false);
        ui->nextButton->setEnabled(false);
        return;
    }
    // Members removed while a later page was shown can leave the offset past the end.
    if (pageOffset >= matches)
        pageOffset = (matches - 1) / pageSize * pageSize;
    const bool more = pageOffset + pageSize < matches;
    const int last = more ? pageOffset + pageSize : matches;
    totalPanel->setText("總數: " + QString::number(matches));
    rangePanel->setText(QString("顯示: %1-%2").arg(pageOffset + 1).arg(last));
    ui->nextButton->setEnabled(more);
    ui->previousButton->setEnabled(pageOffset != 0);
}

void TMainForm::searchButtonClick()
{
    pageOffset = 0;
    searchMembers();
}

void TMainForm::idKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    runAction(this, [this] { searchButtonClick(); });
    clearSearchFields();
}

void TMainForm::clearSearchFields()
{
    for (TALEdit* field : searchFields())
        field->clear();
}

void TMainForm::clearButtonClick()
{
    clearSearchFields();
    searchButtonClick();
}

void TMainForm::previousButtonClick()
{
    pageOffset = std::max(0, pageOffset - pageSize);
    searchMembers();
}

void TMainForm::nextButtonClick()
{
    pageOffset += pageSize;
    searchMembers();
}

void TMainForm::saleActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    FrontDesk::sale(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()));
}

void TMainForm::appActionExecute()
{
    TAppointMainForm book(this);
    hide();
    book.exec();
    show();
}

void TMainForm::closeActionExecute()
{
    if (storeColumnWidths(gridType, ui->grid->columnWidths()) > 0)
        mainDatabase.commit();
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!mainDatabase.isOpen() || closing) {
        event->accept();
        return;
    }
    if (!confirmBox("關閉系統?", this)) {
        event->ignore();
        return;
    }
    hide();
    // No shortcut may start an action while the program ends.
    for (QAction* each : findChildren<QAction*>())
        each->setEnabled(false);
    finishShutDown();
    event->accept();
}

int TMainForm::selectedMemberRow() const
{
    return ui->grid->selection().top;
}

void TMainForm::packageBuyActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    if (ui->grid->cells(1, row).isEmpty()) {
        infoBox("非會員不能使用這功能.", this);
        return;
    }
    FrontDesk::packageBuy(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()));
}

void TMainForm::packageUseActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    const std::optional<FrontDesk::SharedPackageChosen> shared
        = FrontDesk::packageUse(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()));
    if (!shared)
        return;
    jumpToOwner(shared->ownerNumber);
    // A member who can only use shared packages: the owner found has come along.
    if (shared->sharedOnly) {
        dbCursor<Member> members(dbCursorForUpdate);
        if (members.at(dbReference<Member>(ui->grid->cells(0, selectedMemberRow()).toLongLong()))) {
            members->visitDate = dbDateTime::current();
            members.update();
        }
        mainDatabase.commit();
    }
}

void TMainForm::jumpToOwner(const QString& ownerNumber)
{
    StringGrid* grid = ui->grid;
    QStringList kept;
    for (int col = 0; col < grid->colCount(); ++col)
        kept << grid->cells(col, grid->selection().top);
    // The owner is found by the number alone, whatever the last search typed elsewhere.
    clearSearchFields();
    ui->id->setText(ownerNumber);
    searchButtonClick();
    ui->id->clear();
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    for (int col = 0; col < grid->colCount(); ++col)
        grid->setCell(col, row, kept[col]);
}

void TMainForm::productActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    FrontDesk::productSale(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()),
        sellsAtMemberPrices(ui->grid->cells(1, row)));
}

void TMainForm::connectDeskActions()
{
    connect(ui->helpAction, &QAction::triggered, this, &TMainForm::helpActionExecute);
    connect(
        ui->discountAction, &QAction::triggered, this, guarded(this, [this] { discountActionExecute(); }));
    connect(ui->beautyAction, &QAction::triggered, this, guarded(this, [this] { beautyActionExecute(); }));
    connect(ui->addAction, &QAction::triggered, this, guarded(this, [this] { addActionExecute(); }));
    connect(ui->settingAction, &QAction::triggered, this, guarded(this, [this] { settingActionExecute(); }));
}

void TMainForm::helpActionExecute()
{
    openHelpPage(HelpPage::index);
}

void TMainForm::discountActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    FrontDesk::discountUse(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()));
}

void TMainForm::beautyActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    FrontDesk::beautyUse(this, dbReference<Member>(ui->grid->cells(0, row).toLongLong()));
}

void TMainForm::addActionExecute()
{
    TMemberForm card(this);
    hide();
    // The card shows again, with what was typed, until its member can be stored or it is cancelled.
    runAction(this, [&] {
        while (card.exec() == mrOk) {
            if (!card.checkDuplicates())
                continue;
            Member member;
            // A points field that is not a number is told, and the card stays to be mended.
            if (!runAction(&card, [&] { card.readMember(member); }))
                continue;
            insert(member);
            searchButtonClick();
            return;
        }
    });
    show();
}

void TMainForm::settingActionExecute()
{
    hide();
    int4 rights = 0;
    const bool ran = runAction(this, [&] {
        rights = currentPermissions(this);
        if (rights == 0)
            return;
        TSettingForm hub(this);
        hub.enableRights(rights);
        hub.exec();
    });
    show();
    if (ran && rights != 0)
        searchMembers();
}

void TMainForm::finishShutDown()
{
    runAction(this, [this] {
        TBackupForm backup(this);
        backup.runExitBackup();
    });
    TAboutForm about(this);
    about.title()->setText(windowTitle());
    about.exec();
}

void TMainForm::activityActionExecute()
{
    const int row = selectedMemberRow();
    if (row < 1)
        return;
    const dbReference<Member> member(ui->grid->cells(0, row).toLongLong());
    checkRenewal(member);
    TMemberActivityForm activity(this);
    activity.loadMemberActivity(member);
    {
        dbCursor<Member> members;
        const Member* shown = members.at(member);
        if (!shown)
            return;
        if (toDateTime(dbDateTime::current()).date().month() == shown->birthMonth)
            infoBox("這個月生日.", this);
        if (*shown->remark != '\0')
            infoBox(QString::fromUtf8(shown->remark), this);
    }
    hide();
    activity.exec();
    show();
    mainDatabase.commit();
}

void TMainForm::gridDblClick(int col, int row)
{
    if (col >= 1 && row >= 1)
        ui->activityAction->trigger();
}

bool TMainForm::checkRenewal(dbReference<Member> member)
{
    {
        dbCursor<Member> members;
        const Member* record = members.at(member);
        if (!record || !renewalDue(record->renewDate, dbDateTime::current()))
            return false;
    }
    TRenewForm renewal(this);
    renewal.prepareRenewal(member);
    hide();
    if (renewal.exec() == mrOk) {
        storeRenewal(member, renewal.vipChosen(), renewal.newRenewDate(), dbDateTime::current());
        mainDatabase.commit();
    }
    show();
    return true;
}
