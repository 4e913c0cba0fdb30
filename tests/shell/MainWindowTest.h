#pragma once

#include "ShellDatabase.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "platform/StringGrid.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"
#include "support/WindowTest.h"

#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <memory>

// The moment the program clock stands at in the main window's tests.
inline const dbDateTime now = makeDbDateTime(2024, 6, 1, 12);

// The main window on a data folder of the test's own, started as the program starts it.
class MainForm : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.close();
        mainDatabase.rootPath = folder.str();
        setCurrentTimeForTesting(now.stamp);
        companyName.clear();
    }
    void TearDown() override
    {
        form.reset();
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        setCurrentTimeForTesting(-1);
        WindowTest::TearDown();
    }

    // Writes the data folder as an earlier run of the program left it.
    void stored(const std::function<void()>& records, const char* shopName = "")
    {
        ASSERT_TRUE(mainDatabase.open(programDatabaseName));
        AboutConfig about;
        about.version = 35;
        about.regName = shopName;
        insert(about);
        records();
        mainDatabase.commit();
        mainDatabase.close();
    }

    // Shows the main window and waits for its start-up to end.
    void start()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return mainDatabase.isOpen() || !form->isVisible(); }));
        if (form->isVisible())
            ui::showWindow(form.get());
    }

    static void addMembers(int count)
    {
        for (int i = 1; i <= count; ++i) {
            Member m;
            std::string id = QString("M%1").arg(i, 4, 10, QChar('0')).toStdString();
            m.id = id.c_str();
            insert(m);
        }
    }

    static dbReference<Member> addMember(
        const char* id, const char* homeTel = "", const char* officeTel = "", const char* mobile = "")
    {
        Member m;
        m.id = id;
        m.homeTel = homeTel;
        m.officeTel = officeTel;
        m.mobile = mobile;
        return insert(m);
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int row = 1; row < form->grid()->rowCount(); ++row)
            texts.append(form->grid()->cells(col, row));
        return texts;
    }

    // Types text as the keyboard or an input method gives it: Chinese arrives as committed text.
    static void typeAny(QWidget* field, const QString& text)
    {
        field->setFocus(Qt::OtherFocusReason);
        for (QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClicks(field, QString(ch));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
        }
    }

    void search(TALEdit* field, const QString& text)
    {
        form->clearButtonClick();
        typeAny(field, text);
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    }

    TempFolder folder;
    std::unique_ptr<TMainForm> form;
};
