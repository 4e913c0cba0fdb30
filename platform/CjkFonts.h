#pragma once

#include <QString>

// The Traditional Chinese faces of the installed Noto CJK fonts.
extern const char* const chineseSansFace; // "Noto Sans CJK TC"
extern const char* const chineseSerifFace; // "Noto Serif CJK TC"

// Makes every window show Chinese text in a Traditional Chinese face: the application font becomes
// the sans face, and the Chinese face names that layouts and windows ask for (細明體, 新細明體,
// PMingLiU, MingLiU, 標楷體, 微軟正黑體 and the like) map to the installed faces. Call once after
// the QApplication exists.
void installCjkFonts();
