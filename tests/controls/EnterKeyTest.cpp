#include "controls/EnterKey.h"

#include "support/UiActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A window of a list, a date, a check box and a last field, in that tab order.
struct EnterWindow : ::testing::Test {
    QDialog window;
    QComboBox* list = new QComboBox(&window);
    QDateEdit* date = new QDateEdit(&window);
    QCheckBox* tick = new QCheckBox(&window);
    QLineEdit* last = new QLineEdit(&window);

    void SetUp() override
    {
        list->addItems({ "一", "二" });
        list->setEditable(true);
        int y = 10;
        for (QWidget* field : std::initializer_list<QWidget*> { list, date, tick, last }) {
            field->setGeometry(10, y, 120, 24);
            y += 30;
        }
        ui::showWindow(&window);
    }
};

TEST_F(EnterWindow, EnterMovesOnFromListsDatesAndCheckBoxesAsTabDoes)
{
    enterMovesOn({ list, date, tick });
    for (const Qt::Key enter : { Qt::Key_Return, Qt::Key_Enter }) {
        list->setFocus();
        const QWidget* expected[] = { date, tick, last };
        for (const QWidget* next : expected) {
            ui::pressKey(QApplication::focusWidget(), enter);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
        }
    }
    EXPECT_EQ(list->count(), 2) << "the editable list took no Enter as a new item";
    EXPECT_FALSE(tick->isChecked());
}

TEST_F(EnterWindow, EnterRunsItsActionAndGoesNoFurther)
{
    int entered = 0;
    bool accepted = false;
    QObject::connect(&window, &QDialog::accepted, [&accepted] { accepted = true; });
    onEnterKey(list, [&entered] { ++entered; });
    list->setFocus();
    list->setEditText("三");
    ui::pressKey(list, Qt::Key_Return);
    ui::pressKey(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(list->count(), 2) << "no item added";
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(accepted) << "the dialog's default Enter did not run";
    ui::pressKey(list, Qt::Key_Down);
    EXPECT_EQ(entered, 2) << "other keys are the list's";
}

} // namespace
