#pragma once

#include "data/KesraDatabase.h"
#include "support/FileContents.h"
#include "support/LayoutWindowTest.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>

// A scripted session of a layout window (the receipt or the order layout) writes down what the
// user is shown and what is printed and stored after each step: the boxes with their texts, fonts
// and colours, the box that has the focus, the messages, the sample shown beside the fields, every
// print job, the stored rows. The session's assertions check what matters; the transcript is there
// to compare whole runs: with ORVALIS_SESSION_TRANSCRIPTS naming a folder it is written there as
// <test name>.txt, so that a run before a change and one after it can be compared line by line.
class LayoutSession {
public:
    explicit LayoutSession(const ScriptedDialogs& dialogs)
        : dialogs(dialogs)
    {
    }
    ~LayoutSession()
    {
        const QByteArray folder = qgetenv("ORVALIS_SESSION_TRANSCRIPTS");
        if (folder.isEmpty())
            return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!test)
            return;
        QFile file(QDir(QString::fromLocal8Bit(folder))
                       .filePath(QString::fromUtf8(test->test_suite_name()) + u'.' + test->name() + ".txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
        file.write(lines.join(u'\n').toUtf8() + '\n');
    }
    LayoutSession(const LayoutSession&) = delete;
    LayoutSession& operator=(const LayoutSession&) = delete;

    // Starts a step; the messages shown since the last step end the one before.
    void step(const QString& name)
    {
        noteMessages();
        lines << QString() << QStringLiteral("== ") + name;
    }
    void note(const QString& line) { lines << line; }

    // Every box, text, check and choice box of the window by name, with the focus and selection.
    void noteBoxes(const QWidget* window)
    {
        noteMessages();
        std::map<QString, QString> shown;
        for (const QLineEdit* box : window->findChildren<QLineEdit*>())
            if (!box->objectName().isEmpty() && !qobject_cast<const QComboBox*>(box->parentWidget()))
                shown[box->objectName()] = box->text() + looksOf(box);
        for (const QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
            shown[box->objectName()]
                = box->toPlainText().replace(u'\n', QStringLiteral("\\n")) + looksOf(box);
        for (const QCheckBox* box : window->findChildren<QCheckBox*>())
            shown[box->objectName()] = box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        for (const QComboBox* box : window->findChildren<QComboBox*>())
            shown[box->objectName()] = QStringLiteral("%1 of %2").arg(box->currentText()).arg(box->count());
        for (const auto& [name, text] : shown)
            lines << QStringLiteral("  %1 = %2").arg(name, text);
        noteFocus();
    }

    void noteFocus()
    {
        const QWidget* focus = QApplication::focusWidget();
        const auto* box = qobject_cast<const QLineEdit*>(focus);
        lines << QStringLiteral("  focus: %1 selected '%2'")
                     .arg(focus ? focus->objectName() : QStringLiteral("none"),
                         box ? box->selectedText() : QString());
    }

    // The sample beside the fields as shown: its size and a digest of its pixels.
    void noteSample(const QWidget* window)
    {
        noteMessages();
        const auto* area = window->findChild<QScrollArea*>(QStringLiteral("GmPreview1"));
        const auto* page = area ? qobject_cast<const QLabel*>(area->widget()) : nullptr;
        const QImage image
            = page ? page->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
        lines
            << QStringLiteral("  sample %1x%2 %3").arg(image.width()).arg(image.height()).arg(digest(image));
    }

    // The next print job: its printer, paper, every word with its box in tenths of a millimetre,
    // and a digest of the page drawn at 100 dots per inch.
    void notePrintJob(SocketPrinter& printer, const PrivateCupsServer& server, const QString& pdf)
    {
        noteMessages();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(printer.receiveJob());
        file.close();
        const QList<PrivateCupsServer::Job> jobs = server.jobs();
        const QSizeF paper = PdfText::pageSizeMm(pdf);
        lines << QStringLiteral("  job to %1: %2 page(s) of %3 x %4 mm, drawn %5")
                     .arg(jobs.isEmpty() ? QStringLiteral("?") : jobs.last().printer)
                     .arg(PdfText::pageCount(pdf))
                     .arg(paper.width())
                     .arg(paper.height())
                     .arg(digest(PdfText::pageImage(pdf, 1, 100)));
        auto mm = [](double pixels) { return QString::number(qRound(pixels * 254 / 96)); };
        for (const PdfText::Word& word : PdfText::words(pdf, 1))
            lines << QStringLiteral("    '%1' %2,%3 %4,%5")
                         .arg(word.text, mm(word.xMin), mm(word.yMin), mm(word.xMax), mm(word.yMax));
    }

    // Every row of a table as stored, column by column: a text that is no plain text (a picture)
    // as its length and digest.
    void noteRows(const char* table)
    {
        noteMessages();
        const std::vector<dbRow> rows = mainDatabase.selectRows(
            dbQuery((std::string("SELECT * FROM ") + table + " ORDER BY rowid").c_str()));
        lines << QStringLiteral("  %1: %2 row(s)").arg(QString::fromLatin1(table)).arg(rows.size());
        for (const dbRow& row : rows) {
            QStringList columns;
            for (int column = 0; column < row.size(); ++column)
                columns << valueText(row.value(column));
            lines << QStringLiteral("    ") + columns.join(QStringLiteral(" | "));
        }
    }

    QStringList lines;

private:
    static QString digest(const QImage& image)
    {
        if (image.isNull())
            return QStringLiteral("none");
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y = 0; y < argb.height(); ++y)
            hash.addData(
                QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
        return QString::fromLatin1(hash.result().toHex().left(12));
    }
    static QString looksOf(const QWidget* box)
    {
        return QStringLiteral("  {%1; %2}")
            .arg(box->font().toString(), box->palette().color(QPalette::Text).name());
    }
    static QString valueText(const dbValue& value)
    {
        if (std::holds_alternative<std::monostate>(value))
            return QStringLiteral("null");
        if (const auto* whole = std::get_if<int64_t>(&value))
            return QString::number(*whole);
        if (const auto* real = std::get_if<double>(&value))
            return QString::number(*real, 'g', 17);
        const std::string& bytes = std::get<std::string>(value);
        const QString text = QString::fromUtf8(bytes);
        const bool plain = text.toUtf8() == QByteArray::fromStdString(bytes)
            && std::ranges::none_of(text, [](QChar c) { return c < u' ' && c != u'\r' && c != u'\n'; });
        if (plain)
            return QStringLiteral("'%1'").arg(
                QString(text).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")));
        return QStringLiteral("<%1 bytes %2>")
            .arg(bytes.size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
                    .toHex()
                    .left(12)));
    }
    void noteMessages()
    {
        const QStringList said = dialogs.said();
        for (qsizetype shown = messagesNoted; shown < said.size(); ++shown)
            lines << QStringLiteral("  message: ") + said[shown];
        messagesNoted = said.size();
    }

    const ScriptedDialogs& dialogs;
    qsizetype messagesNoted = 0;
};

// A scripted session of one layout window: the test's open() makes `form`; the steps both layout
// windows take alike are written here once.
template <class Layout> class LayoutSessionTest : public LayoutWindowTest<Layout> {
protected:
    // The boxes and the sample as shown; a window with more to show adds it.
    virtual void noteWindow()
    {
        session.noteBoxes(this->form.get());
        session.noteSample(this->form.get());
    }

    // The help button opens the window's own page in the data folder's help.
    void helpStep(const char* page)
    {
        session.step("help");
        QDir(this->data.path()).mkpath("help");
        ASSERT_TRUE(writeFileBytes(this->data.file(QStringLiteral("help/") + page), {}));
        this->click("helpButton");
        ASSERT_EQ(this->openedUrls.size(), 1);
        session.note(
            QStringLiteral("  opened %1").arg(QFileInfo(this->openedUrls[0].toLocalFile()).fileName()));
    }

    // Two wrong boxes typed: F5 and F11 refuse them once each, nothing is printed and the focus is
    // in the box the window reads first.
    void wrongBoxesStep(const typename LayoutWindowTest<Layout>::TypedText& first,
        const typename LayoutWindowTest<Layout>::TypedText& second, const char* readFirst,
        const PrivateCupsServer& server)
    {
        session.step("two wrong boxes: F5, then F11");
        this->type(first.box, first.typed);
        this->type(second.box, second.typed);
        this->dialogs.info("數值錯誤.");
        this->press(Qt::Key_F5);
        noteWindow();
        this->dialogs.info("數值錯誤.");
        this->press(Qt::Key_F11);
        session.noteFocus();
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(this->form.get(), readFirst))
            << "the first box read";
        EXPECT_TRUE(server.jobs().isEmpty()) << "nothing printed";
    }

    // The font the last font dialog started from, and its colour when the choice has one.
    void noteFontAsked(bool withColour)
    {
        const ChosenFont& asked = this->fontsAsked.last();
        session.note(withColour ? QStringLiteral("  asked from %1 in %2")
                                      .arg(asked.font.toString(), asked.colour.value_or(QColor()).name())
                                : QStringLiteral("  asked from %1").arg(asked.font.toString()));
    }

    // Esc with a typed page narrower than any paper is refused and the window stays open.
    void narrowPageStep()
    {
        session.step("Esc with a page too narrow");
        this->type("pageWidth", "24.5");
        this->dialogs.info("數值錯誤.");
        this->press(Qt::Key_Escape);
        EXPECT_TRUE(this->form->isVisible());
        session.noteFocus();
    }

    LayoutSession session { this->dialogs };
};
