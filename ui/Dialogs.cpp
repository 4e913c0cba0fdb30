#include "ui/Dialogs.h"

#include "controls/ModalResult.h"
#include "data/TextWidth.h"

#include "ui/TInputForm.h"
#include "ui/TWarningForm.h"
#include "ui/TYesNoForm.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

DialogResponder& responder()
{
    static DialogResponder installed;
    return installed;
}

} // namespace

void setDialogResponder(DialogResponder installed)
{
    responder() = std::move(installed);
}

void infoBox(const QString& text, QWidget* owner)
{
    if (responder()) {
        responder()({ DialogKind::Info, text, {}, false });
        return;
    }
    TYesNoForm form(owner);
    form.msg()->setText(text);
    form.NoButton()->hide();
    form.YesAction()->setText(form.Memo1()->toPlainText().split(QLatin1Char('\n')).value(0));
    form.YesButton()->move(220, form.YesButton()->y());
    form.exec();
}

void refuseBox(QLineEdit* box, const QString& text)
{
    infoBox(text, box->window());
    box->selectAll();
    box->setFocus();
}

bool confirmBox(const QString& text, QWidget* owner, bool yesFirst)
{
    if (responder())
        return responder()({ DialogKind::Confirm, text, {}, yesFirst }).yes;
    TYesNoForm form(owner);
    form.msg()->setText(text);
    if (displayWidth(text) < 50)
        form.msg()->move(form.msg()->x(), 40);
    if (yesFirst) {
        QWidget::setTabOrder(form.YesButton(), form.NoButton());
        form.YesButton()->setFocus();
    }
    return form.exec() == mrOk;
}

bool warningBox(const QString& text, QWidget* owner, bool withYes)
{
    if (responder())
        return responder()({ DialogKind::Warning, text, {}, withYes }).yes;
    TWarningForm form(owner);
    form.msg()->setText(text);
    form.YesButton()->setVisible(withYes);
    return form.exec() == mrOk;
}

bool askText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty)
{
    bool upperCase = text == QLatin1String("UpperCase");
    if (responder()) {
        DialogAnswer answer = responder()({ DialogKind::AskText, prompt, text, allowEmpty });
        if (answer.yes)
            text = upperCase ? answer.text.toUpper() : answer.text;
        return answer.yes;
    }
    TInputForm form(owner);
    form.msg()->setText(prompt);
    form.inputText()->setText(text);
    form.allowEmpty = allowEmpty;
    if (form.exec() != mrOk)
        return false;
    text = form.inputText()->text();
    return true;
}
