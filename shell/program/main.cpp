#include "platform/CjkFonts.h"
#include "platform/QtTexts.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

// The program: the main window, whose first show opens the database in the working directory.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    installCjkFonts();
    installChineseQtTexts();
    try {
        TMainForm mainForm;
        mainForm.show();
        application.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(
            nullptr, "美容管理系統", "程式發生錯誤, 必須結束.\n" + QString::fromUtf8(error.what()));
    }
    return 0;
}
