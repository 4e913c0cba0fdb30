#include "platform/CjkFonts.h"

#include <QApplication>
#include <QFont>

const char* const chineseSansFace = "Noto Sans CJK HK";
const char* const chineseSerifFace = "Noto Serif CJK HK";

void installCjkFonts()
{
    const QString sans = QString::fromLatin1(chineseSansFace), serif = QString::fromLatin1(chineseSerifFace);
    // Ming faces are serif faces; the others are closest to the sans face.
    const QStringList mingFaces = { QStringLiteral("細明體"), QStringLiteral("新細明體"),
        QStringLiteral("MingLiU"), QStringLiteral("PMingLiU"), QStringLiteral("細明體_HKSCS"),
        QStringLiteral("MingLiU_HKSCS"), QStringLiteral("標楷體"), QStringLiteral("DFKai-SB") };
    const QStringList sansFaces = { QStringLiteral("微軟正黑體"), QStringLiteral("Microsoft JhengHei"),
        QStringLiteral("新宋體"), QStringLiteral("宋體"), QStringLiteral("SimSun") };
    for (const QString& face : mingFaces)
        QFont::insertSubstitutions(face, { serif, sans });
    for (const QString& face : sansFaces)
        QFont::insertSubstitutions(face, { sans, serif });
    // Latin faces keep their own look but take Chinese characters from the Chinese face.
    for (const QString& face :
        { QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New") })
        QFont::insertSubstitution(face, sans);

    QFont font = QApplication::font();
    font.setFamilies({ sans, serif });
    QApplication::setFont(font);
}
