#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A titled box of radio buttons, one per item, of which at most one is chosen. The items fill the
// columns from the top down, as many to a column as the count divided by the columns, rounded up.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return captions; }
    void setItems(const QStringList& items);
    int columns() const { return columnCount; }
    // Values below 1 count as 1.
    void setColumns(int columns);
    // The chosen item, -1 for none.
    int itemIndex() const;
    // Chooses the item; an index outside the items chooses none.
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

private:
    void rebuild();

    QStringList captions;
    int columnCount = 1;
    QButtonGroup* group;
};
