#pragma once

#include "data/dbTypes.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>

struct POSReceiptSetup;

// A text of the receipt head (a shop name, the title) with its place in millimetres; drawn only
// when its top is above 0.
struct ReceiptHeadText {
    QString text;
    int left = 0;
    int top = 0;
    QFont font;
    QColor colour;
};

// The shop's receipt layout as the receipt builder reads it: made from the stored POSReceiptSetup
// row for real receipts, or from the layout window's fields for its sample, so that the sample
// shows edits that are not stored yet.
struct ReceiptLayout {
    ReceiptHeadText chinese;
    ReceiptHeadText english;
    ReceiptHeadText title;
    QStringList footLines;
    int footLeft = 0; // mm; 0 or less: no foot lines
    QFont footFont;
    QColor footColour;
    QFont tableFont; // the item table, the date and number lines and the caller's lines
    QColor tableColour;
    int tableLeft = 0; // mm: the item table and every left-hand line
    int tableTop = 0; // mm
    int tableHeight = 0; // pixels of one item-table row
    std::array<int, 4> columnWidths {}; // pixels: item number, name, quantity, amount
    int charCount = 16; // display columns of an item name on one table row, at least 10
    double pageWidth = 0; // mm
    QString printer; // empty: the default printer
    bool a4 = false; // printed on A4 paper instead of the roll
};

// A memo field keeps its lines apart with LF, a layout's stored text with CR LF.
QString memoText(const QString& stored);
QString storedMemoText(const QString& memo);
// The lines of a stored text block; a line break at the end starts no further line.
QStringList textLines(const QString& text);

// The font of a layout's font field, and the field's bytes for a font.
QFont layoutFont(const dbArray<int1>& bytes);
dbArray<int1> layoutFontBytes(const QFont& font);

// The smallest line length of item names; a layout asking for less gets this.
constexpr int minimumCharCount = 10;

ReceiptLayout receiptLayoutOf(const POSReceiptSetup& setup);
// The stored layout; the designed row is inserted first when there is none (not committed: the
// caller's next commit stores it).
ReceiptLayout loadReceiptLayout();

// The receipts a new purchase or sale prints by itself when saved: the stored layout's
// autoPrintCount, 0 while no layout row exists.
int storedAutoPrintCount();
