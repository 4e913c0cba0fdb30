/*
 * Checks a radio group through its public face: how the buttons are laid out in columns, and how
 * the chosen index follows clicks, assignments and a change of columns. The layout test compares
 * ranks of positions instead of pixels, so margins and button sizes do not matter. The choice
 * tests read both the group's index and the buttons' checked marks, since the two must agree.
 */
#include "controls/RadioGroup.h"

#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QStringList numbered(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i);
    return items;
}

// Where each item sits: its column and row, numbered from the left and the top.
QList<QPair<int, int>> cellsOf(TRadioGroup& group)
{
    QList<int> xs, ys;
    for (int i = 0; i < group.items().size(); ++i) {
        xs << group.button(i)->x();
        ys << group.button(i)->y();
    }
    // Turns a pixel position into its place among the distinct positions: with x values 10, 10,
    // 140 the rank of 140 is 1, because duplicates are removed first.
    auto rank = [](const QList<int>& values, int value) {
        QList<int> distinct = values;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        return int(distinct.indexOf(value));
    };
    QList<QPair<int, int>> cells;
    for (int i = 0; i < xs.size(); ++i)
        cells << qMakePair(rank(xs, xs[i]), rank(ys, ys[i]));
    return cells;
}

TEST(RadioGroup, ItemsFillTheColumnsFromTheTopDown)
{
    struct Case {
        int items;
        int columns;
        QList<QPair<int, int>> cells;
    };
    // Nine items in two columns need five rows, so the first column takes 5 and the second 4. A
    // column count of 0 is expected to act as one column.
    const Case cases[] = {
        { 12, 3,
            { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 0 },
                { 2, 1 }, { 2, 2 }, { 2, 3 } } },
        { 9, 2,
            { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } } },
        { 3, 0, { { 0, 0 }, { 0, 1 }, { 0, 2 } } },
    };
    for (const Case& c : cases) {
        TRadioGroup group;
        group.setColumns(c.columns);
        group.setItems(numbered(c.items));
        group.resize(400, 200);
        group.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&group));
        EXPECT_EQ(cellsOf(group), c.cells) << c.items << " items in " << c.columns << " columns";
    }
}

TEST(RadioGroup, OneChoiceAtMostAndNoneForAnIndexOutsideTheItems)
{
    TRadioGroup group;
    group.setItems(numbered(4));
    EXPECT_EQ(group.itemIndex(), -1);
    group.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&group));

    QTest::mouseClick(group.button(2), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 2);
    QTest::mouseClick(group.button(1), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_FALSE(group.button(2)->isChecked());

    for (int outside : { 4, -1, 100 }) {
        // Starts each round from a real choice, so that the -1 afterwards can only come from the
        // outside index. 4 is the first index past the four items.
        group.setItemIndex(3);
        group.setItemIndex(outside);
        EXPECT_EQ(group.itemIndex(), -1) << outside;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(group.button(i)->isChecked()) << outside;
    }
    // Once nothing is chosen, a click still chooses exactly one.
    QTest::mouseClick(group.button(0), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 0);
}

TEST(RadioGroup, NewColumnsKeepTheChoice)
{
    TRadioGroup group;
    group.setItems(numbered(6));
    group.setItemIndex(4);
    group.setColumns(2);
    EXPECT_EQ(group.itemIndex(), 4);
    EXPECT_TRUE(group.button(4)->isChecked());
}

} // namespace
