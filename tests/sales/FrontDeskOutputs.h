#pragma once

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "devices/PosDevices.h"
#include "platform/DevicePorts.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/PrivateCupsServer.h"
#include "support/PseudoTerminal.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

// Where a sale leaves the program: the receipt printer (the default queue "Receipt" of a private
// CUPS scheduler, which the stored receipt layout prints to, `copies` receipts per booking), the pole
// display on COM1 and the cash drawer on COM2 (pseudo-terminals). Made after the database opens.
class FrontDeskOutputs {
public:
    explicit FrontDeskOutputs(int copies)
    {
        server = std::make_unique<PrivateCupsServer>(
            QList<PrivateCupsServer::Queue> { { "Receipt", printer.deviceUri() } }, "Receipt");
        insertDefaultReceiptSetup();
        dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
        setup.select();
        setup->printer = "Receipt";
        setup->autoPrintCount = int1(copies);
        setup.update();
        mainDatabase.commit();
        setDevicePath("COM1", display.devicePath());
        setDevicePath("COM2", drawer.devicePath());
        displayPort = 1;
        drawerPort = 2;
    }
    ~FrontDeskOutputs()
    {
        displayPort = 0;
        drawerPort = 0;
        setDevicePath("COM1", "");
        setDevicePath("COM2", "");
    }
    FrontDeskOutputs(const FrontDeskOutputs&) = delete;
    FrontDeskOutputs& operator=(const FrontDeskOutputs&) = delete;

    bool running() const { return server->isRunning(); }
    QString failure() const { return server->failure(); }
    // What reached the pole display and the drawer so far (and is read away), waiting up to
    // `waitMs` for bytes still on their way.
    QByteArray displayed(int waitMs = 100) { return display.readAll(waitMs); }
    QByteArray drawerKicks(int waitMs = 100) { return drawer.readAll(waitMs); }
    // The receipt jobs sent so far.
    int receipts() const { return int(server->jobs().size()); }
    // The next receipt job as the printer received it (a PDF).
    QByteArray nextReceipt() { return printer.receiveJob(); }
    // No receipt job, no display text and no drawer kick since the last reading.
    void expectNothingOut()
    {
        EXPECT_TRUE(server->jobs().isEmpty()) << "a receipt was printed";
        EXPECT_EQ(display.readAll(20), QByteArray()) << "the pole display was written";
        EXPECT_EQ(drawer.readAll(20), QByteArray()) << "the drawer was opened";
    }

private:
    SocketPrinter printer;
    std::unique_ptr<PrivateCupsServer> server;
    PseudoTerminal display;
    PseudoTerminal drawer;
};

// A text that a takings window's save refuses, typed into one of its boxes, and the window's word
// for it.
struct RefusedText {
    const char* box;
    QString text;
    QString message;
};

// Types each text into its box of `window` in turn and prints (F11): the window names it and
// nothing leaves; the box gets its text back after.
inline void expectNothingPrinted(ScriptedDialogs& dialogs, FrontDeskOutputs& outputs, QWidget* window,
    std::initializer_list<RefusedText> texts)
{
    for (const RefusedText& refused : texts) {
        SCOPED_TRACE(refused.text.toStdString());
        auto* box = child<QLineEdit>(window, refused.box);
        const QString kept = box->text();
        box->setText(refused.text);
        dialogs.info(refused.message);
        child<QAction>(window, "printAction")->trigger();
        outputs.expectNothingOut();
        box->setText(kept);
    }
}
