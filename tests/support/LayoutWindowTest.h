#pragma once

#include "support/FileContents.h"
#include "support/MainDatabaseFolder.h"
#include "support/WindowTest.h"
#include "ui/FontDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// A window test of a layout window (derived from TLayoutBaseForm) in a fresh data folder: the
// test's open() makes `form`. The font dialog answers `fontAnswer` (a cancel unless the test
// sets one) and keeps every font it started from in `fontsAsked`.
template <class Layout> class LayoutWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(data.isOpen());
        setFontDialogResponder([this](const ChosenFont& start) {
            fontsAsked << start;
            return fontAnswer;
        });
    }
    void TearDown() override
    {
        setFontDialogResponder({});
        form.reset();
        WindowTest::TearDown();
    }

    struct TypedText {
        const char* box;
        QString typed;
    };

    // A fresh window as its opener shows it.
    virtual Layout* open() = 0;
    // Types into a cleared box; Chinese text arrives as an input method commits it.
    void type(const char* box, const QString& text) const
    {
        auto* edit = child<QLineEdit>(form.get(), box);
        edit->clear();
        edit->setFocus();
        QInputMethodEvent chinese;
        chinese.setCommitString(text);
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
            ui::typeText(edit, text);
        else
            QApplication::sendEvent(edit, &chinese);
    }

    void press(Qt::Key key) const { ui::pressShortcut(form.get(), QKeySequence(key)); }
    void click(const char* button) const { child<QAbstractButton>(form.get(), button)->click(); }

    // The sample page last drawn, on its own paper; null before the first.
    QImage shownPage() const
    {
        const LayoutSample* sample = form->shownSample();
        return sample ? sample->page.pageImage(0, 1) : QImage();
    }
    // The sample last drawn as it prints, written to a PDF file in the data folder.
    QString printedSamplePdf() const
    {
        const QString pdf = data.file("sample.pdf");
        const LayoutSample* sample = form->shownSample();
        EXPECT_TRUE(sample && sample->printed.writePdf(pdf, 1, 1));
        return pdf;
    }

    // A fresh window with the text typed refuses to close with "數值錯誤." and keeps the text.
    void expectCloseRefused(const TypedText& text)
    {
        open();
        type(text.box, text.typed);
        dialogs.info("數值錯誤.");
        press(Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << "stays open";
        EXPECT_EQ(child<QLineEdit>(form.get(), text.box)->text(), text.typed) << "as typed";
    }

    static QFont italicSerif(int points)
    {
        QFont serif(QStringLiteral("Noto Serif CJK HK"));
        serif.setPointSize(points);
        serif.setItalic(true);
        return serif;
    }

    // The help button opens `page` (a path in the data folder, which has it).
    void expectHelpPage(const QString& page)
    {
        QDir(data.path()).mkpath(QFileInfo(page).path());
        ASSERT_TRUE(writeFileBytes(data.file(page), {}));
        form->helpButtonClick();
        ASSERT_EQ(openedUrls.size(), 1);
        EXPECT_TRUE(openedUrls[0].toLocalFile().endsWith(page));
    }

    // The sample's zoom from `start` in steps of 10: up to 200, down to 10.
    void expectZoomSteps(int start, const std::function<void()>& zoomIn, const std::function<void()>& zoomOut)
    {
        EXPECT_EQ(form->zoom(), start);
        for (int step = 0; step < 20; ++step)
            zoomIn();
        EXPECT_EQ(form->zoom(), 200);
        for (int step = 0; step < 25; ++step)
            zoomOut();
        EXPECT_EQ(form->zoom(), 10);
    }

    MainDatabaseFolder data;
    std::unique_ptr<Layout> form;
    std::optional<ChosenFont> fontAnswer;
    QList<ChosenFont> fontsAsked;
};
