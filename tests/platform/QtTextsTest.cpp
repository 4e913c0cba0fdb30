#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// The test programs install Qt's Chinese texts at start, as the program does.
TEST(QtTexts, StandardButtonsAndEditMenusReadInChinese)
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QString("確定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString("取消"));

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    ASSERT_FALSE(texts.isEmpty());
    for (const char* word : { "復原", "剪下", "貼上" })
        EXPECT_TRUE(texts.join(u'|').contains(QString::fromUtf8(word))) << texts.join(u'|').toStdString();
}
