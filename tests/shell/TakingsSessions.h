/*
 * Drives a window through named steps, gathers what it did as lines of text and checks them
 * against a recorded file. A session hands its window to watch() and wraps each user action in
 * act(), which runs the action, then logs the widget changes through look() and the device output
 * through outputs(). Message boxes and pickers come up inside the action, so their lines fall
 * between the step's title and its changes. The last shown state, the receipt counter and the No
 * flag carry over from step to step. Nothing is compared until compareWithRecording() is called,
 * so a session ends with it.
 */
#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "devices/PosDevices.h"
#include "platform/StringGrid.h"
#include "sales/FrontDeskOutputs.h"
#include "support/PdfText.h"
#include "support/RecordBuilders.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <tuple>
#include <vector>

// Scripted sessions of the takings windows, driven as the cashier drives them (through the front
// desk, the lists and the member's activity), whose transcript is compared line by line with the
// one recorded in sessions/<suite>.<test>.txt beside this file. A transcript holds, step by step,
// what the window showed (every named box, choice, grid and tab, the hidden and disabled widgets,
// the focus; after the first step only what changed), every message, the bytes on the pole
// display and the drawer, the text of every receipt printed, and at the end the stored records.
// On a difference the test fails and prints the whole transcript as it ran.
class TakingsSessions : public WindowTest {
protected:
    void SetUp() override
    {
        // The clock is fixed before addShop() runs, because the shop's dates are counted from the
        // current time and end up in the transcript through logTables().
        WindowTest::SetUp();
        setCurrentTimeForTesting(makeDbDateTime(2024, 5, 15, 10, 30).stamp);
        mainDatabase.rootPath = folder.str();
        // A failed ASSERT leaves SetUp() at once and the test body is skipped, but TearDown()
        // still runs, so it has to cope with a front desk that was not created.
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
        frontDesk = std::make_unique<FrontDeskOutputs>(1);
        ASSERT_TRUE(frontDesk->running()) << frontDesk->failure().toStdString();
        setDeviceMessageReporter([this](const QString& message) { log("device message: " + message); });
        setDialogResponder([this](const DialogRequest& request) { return answer(request); });
        addShop();
        desk.resize(200, 100);
        ui::showWindow(&desk);
    }
    void TearDown() override
    {
        // The reporter set in SetUp() holds a pointer to this fixture, which is destroyed after
        // the test, so it must not stay installed.
        setDeviceMessageReporter({});
        frontDesk.reset();
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        setCurrentTimeForTesting(-1);
        WindowTest::TearDown();
    }

    // Types the text into the named box of the watched window and presses Enter.
    void enter(const char* box, const QString& text)
    {
        auto* field = child<QLineEdit>(watched, box);
        // setText() replaces the whole content and emits textChanged but not textEdited, so a
        // handler on textEdited is not reached this way.
        field->setText(text);
        ui::pressKey(field, Qt::Key_Return);
    }
    // No key is sent and the focus stays where it was, so this call does not cause
    // editingFinished, unlike the Return key in enter().
    void type(const char* box, const QString& text) { child<QLineEdit>(watched, box)->setText(text); }
    // Qt ignores click() on a disabled button, so such a step simply logs no change. A modal
    // window opened by the click runs before click() returns.
    void click(const char* button) { child<QAbstractButton>(watched, button)->click(); }
    void press(Qt::Key key) { ui::pressShortcut(watched, QKeySequence(key)); }
    // The next modal window must be a List picker: its rows are logged and the row whose cell in
    // `col` is `text` clicked (none: the picker is cancelled).
    template <class List> void pickNext(int col, const QString& text)
    {
        // Call this before the step that opens the picker. The lambda runs later, inside that
        // step, so it copies `col` and `text` instead of referring to arguments that are gone by
        // then.
        auto picked = onNextModal<List>([this, col, text](List* list) {
            QStringList rows;
            for (int row = 1; row < list->grid->rowCount(); ++row)
                rows << list->grid->cells(col, row);
            log("   picker " + QString::fromLatin1(list->metaObject()->className()) + ": " + rows.join(", "));
            // The first matching row wins, and the loop stops after the click because the picker
            // may already have closed. An empty `text` matches no row, not even one with an empty
            // cell.
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (!text.isEmpty() && list->grid->cells(col, row) == text) {
                    ui::clickCell(*list->grid, col, row);
                    break;
                }
            // Still open after a cancel, a missing row or a click that did not choose: the picker
            // is rejected here, or its modal loop would keep the step waiting.
            if (list->isVisible())
                list->reject();
        });
        pickers.push_back(picked);
    }

    // A step of the session: its title, what it does, then what changed and what went out.
    void act(const QString& title, const std::function<void()>& step)
    {
        // The title goes in before the step runs, so that messages and pickers logged during the
        // step stand under it.
        log("-- " + title);
        step();
        // Active again once a picker or message has gone, as the user finds it.
        if (watched && watched->isVisible() && !watched->isActiveWindow())
            ui::showWindow(watched);
        // If the step deleted the window, `watched` is null and nothing is logged here. If it only
        // closed it, the change shows as "open = no".
        look();
        outputs();
    }
    // The window the steps look at (the takings window while it is open).
    void watch(QWidget* window)
    {
        watched = window;
        // With nothing remembered, the look() below logs the full state, also when the same window
        // is watched a second time.
        shown.clear();
        log("window " + QString::fromLatin1(window->metaObject()->className()));
        look();
    }
    // What went out since the last step: display and drawer bytes, receipts.
    void outputs()
    {
        // The order is fixed as display, drawer, receipts, so the transcript does not tell which
        // device was served first within a step.
        if (const QByteArray bytes = frontDesk->displayed(30); !bytes.isEmpty())
            log("   display: " + escaped(bytes));
        if (const QByteArray bytes = frontDesk->drawerKicks(30); !bytes.isEmpty())
            log("   drawer: " + escaped(bytes));
        // receipts() is compared as a running total: with 2 read and a total of 3, the loop runs
        // once and writes receipt3.pdf.
        while (receiptsRead < frontDesk->receipts()) {
            ++receiptsRead;
            const QString path = folder.file(QStringLiteral("receipt%1.pdf").arg(receiptsRead));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(frontDesk->nextReceipt());
            // Closed before the text is read, since PdfText opens the file by its path and
            // buffered bytes must be on disk by then.
            file.close();
            log(QStringLiteral("   receipt %1:").arg(receiptsRead));
            // Only page 1 goes into the transcript. Blank lines and outer spaces are dropped, so a
            // shift in indentation does not count as a difference.
            for (const QString& line : PdfText::pageText(path, 1).split('\n', Qt::SkipEmptyParts))
                if (!line.trimmed().isEmpty())
                    log("   | " + line.trimmed());
        }
    }
    // The next confirmBox is answered No (every other is answered Yes, every infoBox OK).
    void answerNextNo() { nextNo = true; }

    // The stored rows of the tables, column by column, in their stored order.
    void logTables(std::initializer_list<const char*> tables)
    {
        // Ends the open transaction, so work done before this call can no longer be rolled back by
        // the session.
        mainDatabase.commit();
        for (const char* table : tables) {
            log(QStringLiteral("table %1").arg(table));
            sqlite3_stmt* rows = nullptr;
            // The quotes let a table carry a name that is an SQL keyword. Because of `select *`, a
            // column added to a table changes every recording that lists it.
            const QByteArray sql = QByteArray("select * from \"") + table + "\" order by rowid";
            ASSERT_EQ(
                sqlite3_prepare_v2(mainDatabase.handle(), sql.constData(), -1, &rows, nullptr), SQLITE_OK)
                << sqlite3_errmsg(mainDatabase.handle());
            while (sqlite3_step(rows) == SQLITE_ROW) {
                QStringList cells;
                for (int col = 0; col < sqlite3_column_count(rows); ++col) {
                    // SQLite turns numbers into text here and gives a null pointer for NULL, so
                    // NULL reads "name=null" and an empty text "name=". The pointer holds only
                    // until the next step, hence the copy.
                    const unsigned char* text = sqlite3_column_text(rows, col);
                    cells << QString::fromUtf8(sqlite3_column_name(rows, col)) + "="
                            + (text ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                                    : QString("null"));
                }
                log("   " + cells.join(' '));
            }
            sqlite3_finalize(rows);
        }
    }

    // The transcript against sessions/<suite>.<test>.txt.
    void compareWithRecording()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromUtf8(test->test_suite_name()) + "." + test->name() + ".txt";
        QFile recorded(QStringLiteral(ORVALIS_SESSIONS_FOLDER "/") + name);
        QStringList expected;
        if (recorded.open(QIODevice::ReadOnly))
            expected = QString::fromUtf8(recorded.readAll()).split('\n');
        // A file that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a",
        // "b" and "".
        if (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        const qsizetype common = std::min(expected.size(), transcript.size());
        qsizetype first = 0;
        while (first < common && expected[first] == transcript[first])
            ++first;
        if (first == expected.size() && first == transcript.size())
            return;
        ADD_FAILURE() << name.toStdString() << " differs from line " << first + 1 << ":\nrecorded: "
                      << (first < expected.size() ? expected[first] : QString("(end)")).toStdString()
                      << "\nnow:      "
                      << (first < transcript.size() ? transcript[first] : QString("(end)")).toStdString()
                      << "\n---- transcript " << name.toStdString() << " ----\n"
                      << transcript.join('\n').toStdString() << "\n---- end ----";
    }

    void log(const QString& line) { transcript << line; }

    // The shop the sessions sell in (each session adds what it needs besides).
    void addShop()
    {
        auto member = [](const char* id, const char* chinese) {
            Member m;
            m.id = id;
            m.chinese = chinese;
            m.renewDate = dbDateTime::current();
            return insert(m);
        };
        chan = member("A001", "陳大文");
        lee = member("B002", "李小明");
        for (const auto& [method, fixed, ratio] :
            { std::tuple { "現金", 0, 0.0 }, std::tuple { "VISA", 3, 2.5 } }) {
            Payment payment;
            payment.method = method;
            payment.fixed = int2(fixed);
            payment.ratio = ratio;
            insert(payment);
        }
        for (const auto& [id, name] : { std::pair { "E1", "陳美" }, std::pair { "E2", "李雪" } }) {
            Employee employee;
            employee.id = id;
            employee.name = name;
            employee.buyPackage = employee.sale = employee.saleProduct = true;
            insert(employee);
        }
        const dbReference<ServiceCategory> face = records::category("面部");
        records::service(face, records::period("日間"), "FA01", 60, 600);
        Discount tenth;
        tenth.name = "九折";
        tenth.ratio = 10;
        // 86400 seconds are one day, so the discount runs from 14 to 16 May around the fixed time
        // of 15 May 2024.
        tenth.startDate = dbDateTime(dbDateTime::current().stamp - 86400);
        tenth.endDate = dbDateTime(dbDateTime::current().stamp + 86400);
        insert(tenth);
        // C1 has a member price below its sale price, while C2 has a member price of 0 and a sale
        // price that is not whole.
        for (const auto& [id, name, quantity, price, memberPrice] :
            { std::tuple { "C1", "面霜", 5, 100.0, 80.0 }, std::tuple { "C2", "精華", 2, 250.5, 0.0 } }) {
            Product product;
            product.id = id;
            product.name = name;
            product.quantity = quantity;
            product.salePrice = price;
            product.memberPrice = memberPrice;
            product.averagePrice = 30;
            insert(product);
        }
        PackageBuy cash;
        cash.member = chan;
        cash.id = "P1";
        cash.description = "現金套票";
        cash.price = cash.priceValue = 400;
        cash.priceLeft = 500;
        cash.isShare = true;
        // The sharing member is named by id text, not by reference, so this must match the id
        // `lee` is stored with.
        cash.shareUser1 = "B002";
        // Counted from the fixed time, the package was bought on 5 May 2024 and expires on 11
        // March 2025.
        cash.transDate = dbDateTime(dbDateTime::current().stamp - 10 * 86400);
        cash.expireDate = dbDateTime(dbDateTime::current().stamp + 300 * 86400);
        insert(cash);
        Package cashOffer;
        cashOffer.price = 1000;
        cashOffer.priceFree = 200;
        cashOffer.day = 30;
        cashOffer.description = "送二百";
        insert(cashOffer);
        Package minutesOffer;
        minutesOffer.count = 3;
        minutesOffer.countFree = 1;
        minutesOffer.description = "三送一";
        // The list takes the category reference, not the single service FA01 stored under it.
        minutesOffer.services = { face };
        minutesOffer.day = 90;
        insert(minutesOffer);
        // Committed so that a rollback during a session cannot take the shop's records with it.
        mainDatabase.commit();
    }

    dbReference<Member> chan, lee;

    // Holds both the database, through rootPath, and the receipt files that outputs() writes.
    TempFolder folder;
    QWidget desk;

private:
    DialogAnswer answer(const DialogRequest& request)
    {
        switch (request.kind) {
        case DialogKind::Info:
            log("   info: " + request.text);
            return { true, {} };
        case DialogKind::Confirm:
        case DialogKind::Warning: {
            // The flag is spent by the first confirmation or warning, whichever comes. Info and
            // text requests leave it set, so if a step raises neither, it waits for a later step.
            const bool yes = !nextNo;
            nextNo = false;
            log(QStringLiteral("   %1: %2 -> %3")
                    .arg(request.kind == DialogKind::Confirm ? "confirm" : "warning", request.text,
                        yes ? "yes" : "no"));
            return { yes, {} };
        }
        case DialogKind::AskText:
            // Text questions are always cancelled, so a session can follow only the path without
            // an entered text.
            log("   ask: " + request.text + " -> cancelled");
            return { false, {} };
        }
        return {};
    }

    static QString escaped(const QByteArray& bytes)
    {
        QString text;
        for (const char c : bytes) {
            // Where char is signed, a byte such as 0xA4 would be negative and come out wrong in
            // hex, so it is made unsigned first.
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && byte != '\\')
                text += QLatin1Char(c);
            else
                text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
        return text;
    }

    // What the watched window shows, by widget.
    QMap<QString, QString> stateOfWindow() const
    {
        // The map sorts by name, so the log order does not depend on the order in which widgets
        // were created. Two widgets of the same name share one entry, and the later one found
        // wins.
        QMap<QString, QString> state;
        if (!watched)
            return state;
        QWidget* window = watched;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            // Qt names its own inner parts this way, such as the line edit inside a date box, and
            // their content is already logged with the outer widget.
            if (name.isEmpty() || name.startsWith("qt_"))
                continue;
            // The bracketed entry exists only while the widget is hidden or disabled.
            // isVisibleTo() ignores whether the window itself is open, so closing it does not mark
            // each widget as hidden.
            if (!widget->isVisibleTo(window) || !widget->isEnabled())
                state["(" + name + ")"] = QString(widget->isVisibleTo(window) ? "" : "hidden")
                    + (widget->isEnabled() ? "" : " disabled");
            if (auto* box = qobject_cast<QLineEdit*>(widget))
                state[name] = '"' + box->text() + '"' + (box->isReadOnly() ? " read-only" : "");
            else if (auto* choice = qobject_cast<QComboBox*>(widget))
                state[name] = '"' + choice->currentText()
                    + QStringLiteral("\" [%1 of %2]").arg(choice->currentIndex()).arg(choice->count());
            else if (auto* date = qobject_cast<QDateTimeEdit*>(widget))
                state[name] = date->dateTime().toString(Qt::ISODate);
            else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
                state[name] = '"' + text->toPlainText() + '"';
            else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
                // The current page comes first, then one sign per page: "1 + + -" means the second
                // page is in front and the third is hidden.
                QString pages = QString::number(tabs->currentIndex());
                for (int page = 0; page < tabs->count(); ++page)
                    pages += tabs->isTabVisible(page) ? " +" : " -";
                state[name] = pages;
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable())
                state[name] = button->isChecked() ? "checked" : "unchecked";
            else if (auto* grid = qobject_cast<StringGrid*>(widget)) {
                // The whole grid, row 0 included, forms one value such as "a|b / c|d", so a change
                // in one cell logs all of it again.
                QStringList rows;
                for (int row = 0; row < grid->rowCount(); ++row) {
                    QStringList cells;
                    for (int col = 0; col < grid->colCount(); ++col)
                        cells << grid->cells(col, row);
                    rows << cells.join('|');
                }
                state[name] = rows.join(" / ");
            }
        }
        // The focus may sit in an unnamed inner editor, so the nearest named ancestor is reported
        // instead.
        QWidget* focus = QApplication::focusWidget();
        while (focus && (focus->objectName().isEmpty() || focus->objectName().startsWith("qt_")))
            focus = focus->parentWidget();
        // isAncestorOf() is false for the window itself, so "-" stands for focus on the window, in
        // another window or nowhere.
        state["focus"] = focus && window->isAncestorOf(focus) ? focus->objectName() : QString("-");
        state["open"] = window->isVisible() ? "yes" : "no";
        return state;
    }

    void look()
    {
        if (!watched)
            return;
        const QMap<QString, QString> now = stateOfWindow();
        // A missing key reads as a null string, which equals an empty one. Without the contains()
        // test, a new entry with an empty value, such as a grid without rows, would go unlogged.
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (shown.value(it.key()) != it.value() || !shown.contains(it.key()))
                log("   " + it.key() + " = " + it.value());
        // A bracketed entry drops out once its widget is both visible and enabled, and this is
        // what logs that change.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (!now.contains(it.key()))
                log("   " + it.key() + " = shown and enabled");
        shown = now;
    }

    QStringList transcript;
    std::vector<std::shared_ptr<ModalHandle>> pickers;
    // Becomes null by itself when the window is deleted, which look() and act() check before using
    // it.
    QPointer<QWidget> watched;
    QMap<QString, QString> shown;
    std::unique_ptr<FrontDeskOutputs> frontDesk;
    int receiptsRead = 0;
    bool nextNo = false;
};
