/*
 * Builds message forms from requests and checks which buttons they get, what answer a click or key
 * press leaves, how a long text is laid out and what Ctrl+C copies. The tests find buttons by
 * object name, such as "Yes", not by the German captions that request() supplies. Clicks and key
 * events are delivered synchronously, with no show() or exec(), so the result can be read on the
 * next line.
 */
#include "platform/messageform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ov;

namespace {

MessageRequest request(unsigned buttons, int def = 0)
{
    MessageRequest r;
    r.kind = MessageKind::Confirmation;
    r.caption = "Speichern";
    r.text = "Änderungen speichern?";
    r.buttons = buttons;
    // Matches a position in buttonCaptions: 0 makes "Yes" the default, and requests with only OK
    // pass 2.
    r.defaultButton = def;
    r.buttonCaptions = {"&Ja", "&Nein", "OK", "Abbrechen"};
    return r;
}

void clickButton(TMessageForm& form, const char* name)
{
    // A failed ASSERT_NE leaves only this helper; the calling test runs on.
    auto* b = form.findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

} // namespace

TEST(MessageForm, CancelButtonIsCancelThenNoThenOk)
{
    EXPECT_EQ(TMessageForm(request(mbYes | mbNo | mbCancel)).cancelButton()->objectName(), "Cancel");
    EXPECT_EQ(TMessageForm(request(mbYes | mbNo)).cancelButton()->objectName(), "No");
    EXPECT_EQ(TMessageForm(request(mbOK, 2)).cancelButton()->objectName(), "OK");
}

TEST(MessageForm, ButtonsCloseWithTheirResultAndEscapeActsAsCancel)
{
    TMessageForm yes(request(mbYes | mbNo | mbCancel));
    clickButton(yes, "Yes");
    EXPECT_EQ(yes.answer().result, mrYes);

    TMessageForm esc(request(mbYes | mbNo | mbCancel));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&esc, &escape);
    EXPECT_EQ(esc.answer().result, mrCancel);

    // mbDoNotAskAgain travels with the button flags but yields a checkbox, whose state answer()
    // reports beside the result.
    TMessageForm box(request(mbYes | mbNo | mbDoNotAskAgain));
    ASSERT_NE(box.Checkbox(), nullptr);
    box.Checkbox()->setChecked(true);
    clickButton(box, "No");
    EXPECT_EQ(box.answer().result, mrNo);
    EXPECT_TRUE(box.answer().checked);
    EXPECT_EQ(box.defaultButton(), box.findChild<QPushButton*>("Yes"));
    EXPECT_EQ(box.windowTitle(), "Speichern");
}

TEST(MessageForm, LongMessageWrapsAndGrowsInHeight)
{
    MessageRequest shortReq = request(mbOK, 2);
    MessageRequest longReq = shortReq;
    // 42 characters times 80 gives 3,360, too long for one line within half a screen.
    longReq.text = QString("Ein sehr langer Satz, der umbrechen muss. ").repeated(80);
    TMessageForm s(shortReq);
    TMessageForm l(longReq);
    const int halfScreen = QApplication::primaryScreen()->geometry().width() / 2;
    EXPECT_LE(l.Message()->width(), halfScreen);
    EXPECT_GT(l.height(), s.height() * 2);
    EXPECT_LT(l.width(), halfScreen + 200);
}

TEST(MessageForm, CtrlCCopiesCaptionMessageAndButtons)
{
    TMessageForm f(request(mbYes | mbNo));
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&f, &ctrlC);
    const QString divider = "---------------------------\r\n";
    // The "&" of "&Ja" is dropped, and three blanks follow each caption, the last included.
    const QString expected = divider + "Speichern\r\n" + divider + QString::fromUtf8("Änderungen speichern?\r\n") +
        divider + "Ja   Nein   \r\n" + divider;
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

// There is no help viewer yet: a Help button would do nothing, so none is
// shown.
TEST(MessageForm, NoHelpButtonWhileThereIsNoHelp)
{
    TMessageForm f(request(mbOK | mbHelp, 2));
    EXPECT_EQ(f.findChild<QPushButton*>("Help"), nullptr);
    EXPECT_NE(f.findChild<QPushButton*>("OK"), nullptr);
    // The total also rules out a help button under another object name.
    EXPECT_EQ(f.findChildren<QPushButton*>().size(), 1);
}
