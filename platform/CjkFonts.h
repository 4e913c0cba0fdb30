#pragma once

#include <QString>

// The Hong Kong faces of the installed Noto CJK fonts. They draw the Hong Kong forms of the
// characters with their own code points, so a PDF written with them reads back every character
// (the other Traditional Chinese faces reach those forms through substituted glyphs that a PDF
// cannot name).
extern const char* const chineseSansFace; // "Noto Sans CJK HK"
extern const char* const chineseSerifFace; // "Noto Serif CJK HK"

// Makes every window show Chinese text in a Traditional Chinese face: the application font becomes
// the sans face, and the Chinese face names that layouts and windows ask for (細明體, 新細明體,
// PMingLiU, MingLiU, 標楷體, 微軟正黑體 and the like) map to the installed faces. Call once after
// the QApplication exists.
void installCjkFonts();
