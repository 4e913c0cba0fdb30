#pragma once

// Makes Qt's own texts (standard buttons, the file and font dialogs, the edit boxes' context menus)
// Traditional Chinese, whatever the system's language, from Qt's installed translations. Call once
// after the QApplication exists. False when the translations are not installed; Qt's texts then
// stay English.
bool installChineseQtTexts();
