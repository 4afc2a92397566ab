// Every field kind reads its value from the form's data and writes it back;
// the kind table; options.

#include "formstestenv.h"

#include "controls/numericedit.h"
#include "dynforms/fieldkinds.h"
#include "support/program/systemlocale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// Checks how form fields turn stored strings into the state of a widget and back again. A test
// puts strings into `data`, builds a form from element text, binds the two with SetDataSet(),
// changes the widget and compares the result through stored(). Edits land in the form's local copy
// first and reach `data` when the apply action runs, so `data` can serve as a fresh start for a
// second form in the same test. The order matters: values, settings files and language are put in
// place before the form that reads them is built.
class KindsTest : public FormsTest {
protected:
    std::unique_ptr<TdynamicFrame> frame;
    TGenericDataSet data;

    // One field of the given element text on a page, bound to `data`.
    TFormField* one(const QString& fieldElement)
    {
        // The assignment destroys the previous frame, so a field pointer from an earlier call must
        // not be used after the next one.
        frame = build("<form><PAGE id=\"P\" description=\"P\">" + fieldElement + "</PAGE></form>");
        frame->SetDataSet(&data);
        // Null means that the page came out without a field, which the kind test checks for. The
        // other tests cast the result at once and rely on their element making a field.
        return frame->Pages().at(0)->Fields().empty() ? nullptr : frame->Pages().at(0)->Fields().front();
    }
    // Reads the form's local copy instead of `data`, so an edit is visible here before it has been
    // applied.
    QString stored(const QString& id) { return frame->LocalFormData()->GetField(id); }
};

TEST_F(KindsTest, TypeWordsPickKinds)
{
    // The words are matched whatever their case, as numeric, TEXT and Color show. An empty or
    // unknown word falls back to a text field, so a misspelt type still gives an editable field.
    EXPECT_EQ(ParseFieldType("numeric"), fftNumeric);
    EXPECT_EQ(ParseFieldType("TEXT"), fftText);
    EXPECT_EQ(ParseFieldType(""), fftText);
    EXPECT_EQ(ParseFieldType("whatever"), fftText);
    EXPECT_EQ(ParseFieldType("Color"), fftColorPicker);
    EXPECT_EQ(ParseFieldType("filepath"), fftFilePath);
    // Kinds without a field make nothing; their options go nowhere.
    EXPECT_EQ(one(R"(<field id="B" type="BITBUTTON" description="b"><option choice="1"/></field>)"), nullptr);
    EXPECT_EQ(one(R"(<field id="B" type="PROGRESS"/>)"), nullptr);
}

TEST_F(KindsTest, CommonAttributes)
{
    TFormField* f = one(R"(<field id="A" description="a" apply-immediate="TRUE" enabled="FALSE"
                              anchors="Right,bottom" readonly="true" height="40"/>)");
    ASSERT_NE(f, nullptr);
    // The upper-case TRUE does not switch this attribute on, while the lower-case true of readonly
    // below counts. A form has to write the word in lower case for apply-immediate to take effect.
    EXPECT_FALSE(f->fapplyimmediate);
    EXPECT_FALSE(f->Enabled());
    // The anchor words are matched without regard to case and joined as bit flags, so their order
    // in the attribute does not matter.
    EXPECT_EQ(f->fanchors, unsigned(akRight | akBottom));
    EXPECT_TRUE(f->freadonly);
    EXPECT_EQ(f->GetWinControl()->height(), 40);
    f = one(R"(<field id="A" description="a" anchors=""/>)");
    // An empty list of anchors does not mean none: the field falls back to left and top.
    EXPECT_EQ(f->fanchors, unsigned(akLeft | akTop));
}

TEST_F(KindsTest, TextAndBlock)
{
    // The value has to be in `data` before one() is called, because binding is the moment the
    // field reads it.
    data.SetField("T", "hello");
    auto* t = static_cast<TFormField_Text*>(one(R"(<field id="T" description="t" label-width="50" width="100"/>)"));
    EXPECT_EQ(t->fControl->text(), "hello");
    t->fControl->setText("world");
    EXPECT_EQ(stored("T"), "world");

    data.SetField("T", "line 1\nline 2");
    auto* b = static_cast<TFormField_Block*>(one(R"(<field id="T" type="BLOCK" description="t" width="100"/>)"));
    EXPECT_EQ(b->fControl->toPlainText(), "line 1\nline 2");
    b->fControl->setPlainText("x");
    // A block field writes a carriage return and line feed after each line, the last one included,
    // so the single line x is stored with an ending. On reading, a bare line feed is accepted as
    // well.
    EXPECT_EQ(stored("T"), "x\r\n");
}

TEST_F(KindsTest, CheckStoresZeroOrOne)
{
    auto* c = static_cast<TFormField_Check*>(one(R"(<field id="C" type="CHECK" description="Tick\nme"/>)"));
    EXPECT_FALSE(c->fControl->isChecked());
    // `data` has no value for C, yet binding leaves a 0 in the form's local copy. That default
    // does not count as an edit, which is why the form is still unmodified on the next line.
    EXPECT_EQ(stored("C"), "0");
    EXPECT_FALSE(frame->IsModified());
    // The form's text holds a backslash followed by the letter n, as the raw string passes both
    // characters on. The expected caption has a real line break in their place.
    EXPECT_EQ(c->fControl->text(), "Tick\nme");
    c->fControl->click();
    EXPECT_EQ(stored("C"), "1");
    // Reading accepts more than a click writes: 5 ticks the box although a click stores 1, while
    // the word yes further down leaves it clear. SetDataSet() is called again so that the field
    // loads the changed value.
    data.SetField("C", "5");
    frame->SetDataSet(&data);
    EXPECT_TRUE(c->fControl->isChecked());
    data.SetField("C", "yes");
    frame->SetDataSet(&data);
    EXPECT_FALSE(c->fControl->isChecked());
}

TEST_F(KindsTest, NumbersAreStoredWithADotAndShownInTheLocale)
{
    // Shown in the program's language, whatever the desktop's.
    TSystemLocaleGuard desktop(QLocale(QLocale::English, QLocale::UnitedStates), "en_US.UTF-8");
    // Set before the form is built. As the desktop is English here, a decimal comma in the field
    // can come from this setting alone.
    mainForm.State().SystemData()->SetField("LANGUAGE", "DE");
    data.SetField("N", "1.5cm");
    auto* n = static_cast<TFormField_Numeric*>(
        one(R"(<field id="N" type="NUMERIC" description="n" decpos="2" unit="cm" unit-width="30" spin-edit="true"/>)"));
    // The unit is taken off for display and the number filled up to the two decimals of decpos, so
    // 1.5cm shows as 1,50. On the way back the comma becomes a dot and the unit is added again,
    // giving 1.50cm.
    EXPECT_EQ(n->fControl->text(), "1,50");
    EXPECT_EQ(n->GetData(), "1.50cm");
    n->fControl->setText("2,25");
    EXPECT_EQ(n->GetData(), "2.25cm");
    // One step of the spinner changes the last decimal shown: with two decimals 2,25 becomes 2,26,
    // not 3,25.
    n->Spin(1);
    EXPECT_EQ(n->fControl->text(), "2,26");
    EXPECT_EQ(stored("N"), "2.26cm");
    // An old value written with a comma still reads.
    data.SetField("N", "3,5");
    frame->SetDataSet(&data);
    EXPECT_EQ(n->GetData(), "3.50cm");

    data.SetField("M", "");
    auto* m = static_cast<TFormField_Numeric*>(
        one(R"(<field id="M" type="NUMERIC" description="m" min-value="10" max-value="20"/>)"));
    // An empty value shows 0 although the smallest allowed number is 10, so loading does not push
    // the text into the range.
    EXPECT_EQ(m->fControl->text(), "0");
    // The value is kept within the range; the text is corrected only when
    // the user leaves the field.
    m->fControl->setText("3");
    EXPECT_EQ(m->GetData(), "10");
    EXPECT_EQ(m->fControl->text(), "3");
    // Text that is no number still gives a value within the range, here the lower limit 10.
    // Callers of GetData() thus get a number even while the text is unusable.
    m->fControl->setText("abc");
    EXPECT_EQ(m->GetData(), "10");
    m->fControl->setText("25");
    EXPECT_EQ(m->GetData(), "20");
}

// Keys typed into a number field are shown and stored as typed; only
// leaving the field (or Enter) corrects the text into the field's range
// and format. A card's width with one decimal took 2.5 as 0.5.
TEST_F(KindsTest, NumbersAreTakenAsTypedAndCorrectedWhenLeft)
{
    frame = build(R"(<form><PAGE id="P" description="P">
        <field id="W" type="NUMERIC" description="Width" width="100" decpos="1" unit="mm" unit-width="30"/><br/>
        <field id="Z" type="NUMERIC" description="Zoom" width="100" unit="%" unit-width="24" min-value="10"
               max-value="800"/><br/>
        <field id="T" description="t"/></PAGE></form>)");
    data.SetField("W", "90mm");
    data.SetField("Z", "100%");
    frame->SetDataSet(&data);
    frame->show();
    frame->activateWindow();
    // Leaving a field is a change of focus, and focus moves between widgets reliably only in an
    // active window. Without this wait the Tab key below might correct nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // Each row gives the keys typed, the value stored while the field still has the focus, and
    // then text and value after Tab. For a typed 1 in Z the text stays 1 but 10% is stored at
    // once, because the minimum is 10; Tab then changes the text to 10 as well.
    const struct {
        const char* field;
        const char* keys;
        const char* stored;
        const char* left; // the text after leaving the field
        const char* storedLeft;
    } cases[] = {
        {"W", "2.5", "2.5mm", "2.5", "2.5mm"}, {"W", "12", "12.0mm", "12.0", "12.0mm"},
        {"Z", "150", "150%", "150", "150%"},   {"Z", "1", "10%", "10", "10%"},
        {"Z", "9000", "800%", "800", "800%"},
    };
    for (const auto& c : cases) {
        auto* e = static_cast<QLineEdit*>(frame->GetField(c.field)->GetWinControl());
        QTest::mouseClick(e, Qt::LeftButton);
        // Selects the old content so that the keys replace it. Otherwise 2.5 would be typed into
        // the number already there.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, c.keys);
        EXPECT_EQ(e->text(), QString(c.keys)) << c.field << " " << c.keys;
        EXPECT_EQ(stored(c.field), QString(c.stored)) << c.field << " " << c.keys;
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(e->text(), QString(c.left)) << c.field << " " << c.keys;
        EXPECT_EQ(stored(c.field), QString(c.storedLeft)) << c.field << " " << c.keys;
    }
    // Enter corrects as leaving does.
    auto* z = static_cast<QLineEdit*>(frame->GetField("Z")->GetWinControl());
    QTest::mouseClick(z, Qt::LeftButton);
    QTest::keyClick(z, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(z, "3");
    QTest::keyClick(z, Qt::Key_Return);
    EXPECT_EQ(z->text(), "10");
    // Up to here the edits live in the form's local copy. Applying carries them to `data`: Z with
    // the corrected 3, and W with the 12 from its last row in the table.
    frame->ApplyData()->trigger();
    EXPECT_EQ(data.GetField("Z"), "10%");
    EXPECT_EQ(data.GetField("W"), "12.0mm");
}

TEST_F(KindsTest, AmountsAreStoredWithADotAndShownInTheLocaleWithTheCurrency)
{
    // Shown in the program's language, whatever the system's locale.
    const QLocale before;
    // The default locale belongs to the whole process. It is kept in `before` and put back near
    // the end, as later tests in the same run would otherwise format their numbers with this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    mainForm.State().SystemData()->SetField("LANGUAGE", "DE");
    mainForm.State().SystemData()->SetField("SYS_CURRENCY", "CHF");
    data.SetField("A", "1234.5");
    auto* a = static_cast<TFormField_Amount*>(one(R"(<field id="A" type="MONEY" description="a" width="120"/>)"));
    ASSERT_TRUE(a->fControl);
    // The text gains a group separator and a second decimal, and the currency stands beside it as
    // static text. Neither the separator nor the currency gets into the stored string, which stays
    // 1234.50.
    EXPECT_EQ(a->fControl->text(), "1.234,50");
    EXPECT_EQ(a->fControl->StaticText(), "CHF");
    EXPECT_EQ(a->GetData(), "1234.50");
    a->fControl->selectAll();
    // Inserting replaces the selection, so the whole old amount gives way to 99,95 as it would
    // when typed over.
    a->fControl->insert("99,95");
    // The form learns of the amount as it is typed; the text stays as typed.
    EXPECT_EQ(stored("A"), "99.95");
    EXPECT_EQ(a->fControl->text(), "99,95");
    // The frame is not shown in this test, so no focus can leave the field. The signal is emitted
    // by hand to run what follows the end of editing.
    emit a->fControl->editingFinished();
    EXPECT_EQ(stored("A"), "99.95");
    // Old values with a comma still read; what is no number shows 0.
    for (const auto& [in, out] :
         std::vector<std::pair<QString, QString>>{{"3,5", "3.50"}, {"abc", "0.00"}, {"", "0.00"}}) {
        // The form is bound again for each value, which makes the field read it afresh. Unlike an
        // empty date, an empty amount comes back as a number, 0.00.
        data.SetField("A", in);
        frame->SetDataSet(&data);
        EXPECT_EQ(a->GetData(), out) << in.toStdString();
    }
    QLocale::setDefault(before);
    // Cents are rounded half to even.
    const std::pair<qint64, const char*> cases[] = {{12345, "1.23"},   {12350, "1.24"}, {12250, "1.22"},
                                                    {-12350, "-1.24"}, {-50, "0.00"},   {-150, "-0.02"}};
    // The units are ten-thousandths. 12350 is 1.2350, halfway between two cents, and goes to the
    // even 1.24, while 12250 goes to 1.22. The same holds below zero: -150 becomes -0.02, and -50
    // becomes 0.00 without a minus sign.
    for (const auto& [units, text] : cases)
        EXPECT_EQ(TFormField_Amount::WriteStoredAmount(units), text) << units;
}

TEST_F(KindsTest, DatesAndTimes)
{
    data.SetField("D", "2014-05-31");
    auto* d = static_cast<TFormField_Date*>(one(R"(<field id="D" type="DATE" description="d" width="120"/>)"));
    EXPECT_EQ(d->fControl->date(), QDate(2014, 5, 31));
    EXPECT_EQ(d->GetData(), "2014-05-31");
    d->fControl->setDate(QDate(2020, 1, 2));
    EXPECT_EQ(stored("D"), "2020-01-02");
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // sendEvent() hands the key to the control directly and returns when it has been handled, so
    // neither a visible window nor the focus is needed. Backspace takes the date away altogether
    // instead of deleting one character.
    QCoreApplication::sendEvent(d->fControl, &backspace);
    EXPECT_EQ(stored("D"), "");
    EXPECT_EQ(d->fControl->text(), "Choose a date");

    // A date in another notation is not converted. The field turns empty, and the date it held
    // before does not stay.
    data.SetField("D", "31.05.2014");
    frame->SetDataSet(&data);
    EXPECT_EQ(d->GetData(), "");

    data.SetField("T", "18:30:00");
    auto* t = static_cast<TFormField_Time*>(one(R"(<field id="T" type="TIME" description="t"/>)"));
    EXPECT_EQ(t->fControl->time(), QTime(18, 30));
    t->fControl->setTime(QTime(9, 5));
    // Times are stored with seconds even when the time set has none.
    EXPECT_EQ(stored("T"), "09:05:00");
    // Here the time field differs from the date field: a value it can't read leaves the control at
    // the time it had, 9:05 from the step above.
    data.SetField("T", "nonsense");
    frame->SetDataSet(&data);
    EXPECT_EQ(t->fControl->time(), QTime(9, 5));
}

TEST_F(KindsTest, ChoicesStoreKeysAndShowTexts)
{
    // Files and language must be ready before the form is built. The choice set $GENDERS names a
    // list of keys in the configuration, and the language file supplies the text shown for each
    // key.
    writeConfig("ovlang_EN.ini", "[DATA_TEXT]\nM=Male\nF=Female\nX=Other\n");
    writeConfig("ovconfig.ini", "[Value Sets]\nGENDERS=M,F,X\n");
    OpenProgramSettingsFiles();
    SwitchLanguage("EN");
    data.SetField("G", "F");
    auto* c = static_cast<TFormField_Combo*>(
        one(R"(<field id="G" type="COMBO" description="g"><options choice-set="$GENDERS" sorted="true"/>
               <option choice="A|B"/><option choice="Z" display="$M"/></field>)"));
    ASSERT_EQ(c->fControl->count(), 5);
    // The set M,F,X comes out sorted as F, M, X. The options listed singly follow in the form's
    // own order, outside that sorting: A|B is already a key with its text, and Z borrows the text
    // of M through $M.
    EXPECT_EQ(c->foptions, (QStringList{"F|Female", "M|Male", "X|Other", "A|B", "Z|Male"}));
    EXPECT_EQ(c->fControl->currentText(), "Female");
    // Index 2 is the third entry, X|Other. What is stored is its key X, not the text Other.
    c->fControl->setCurrentIndex(2);
    EXPECT_EQ(stored("G"), "X");

    // Reloading the options keeps the selection while it exists.
    writeConfig("ovconfig.ini", "[Value Sets]\nGENDERS=X,M\n");
    // The files are closed and opened again so that the rewritten set is read. The new set leaves
    // out F but still has the selected X.
    CloseProgramSettingsFiles();
    OpenProgramSettingsFiles();
    frame->UpdateFieldOptions("G");
    // The reloaded list holds the set alone, without the options A and Z that the form listed
    // singly, and in the order of the set, X before M.
    EXPECT_EQ(c->foptions, (QStringList{"X|Other", "M|Male"}));
    EXPECT_EQ(c->GetData(), "X");
    // A key that is not among the options leaves nothing selected. The earlier X is not kept, and
    // NOPE is not stored as free text.
    c->SetData("NOPE");
    EXPECT_EQ(c->GetData(), "");

    // `data` still holds F, because the choices made in the previous form were never applied. F is
    // not among the options here, which offer M alone.
    auto* e = static_cast<TFormField_Combo*>(
        one(R"(<field id="G" type="EDITCOMBO" description="g"><option choice="M"/></field>)"));
    EXPECT_EQ(e->fControl->currentText(), "F"); // the bound value, free text
    e->fControl->setEditText("Free text");
    EXPECT_EQ(stored("G"), "Free text");

    data.SetField("R", "M");
    // Four fields share the id R and so one stored value. Each button stands for its own value
    // attribute and is on when the stored value equals it.
    frame = build(R"(<form><PAGE id="P" description="P"><field id="R" type="RADIO" description="S" value="S"/>
        <field id="R" type="RADIO" description="M" value="M"/><field id="R" type="RADIO" description="L" value="L"/>
        <field id="R" type="RADIO" description="m" value="m"/></PAGE></form>)");
    frame->SetDataSet(&data);
    std::vector<QRadioButton*> radios;
    for (TFormField* f : frame->Pages()[0]->Fields())
        radios.push_back(static_cast<TFormField_Radio*>(f)->fControl);
    // Gives one digit for each button in the order of the form, so a single comparison also shows
    // that the others are off.
    auto states = [&] {
        QString s;
        for (QRadioButton* r : radios)
            s += r->isChecked() ? '1' : '0';
        return s;
    };
    // The stored M turns on the second button but not the fourth, whose value is m: values are
    // compared with regard to case.
    EXPECT_EQ(states(), "0100");
    radios[2]->click();
    EXPECT_EQ(stored("R"), "L");
    EXPECT_EQ(states(), "0010");
}

TEST_F(KindsTest, MultiCheckSwitchesSeveralKeys)
{
    data.SetField("A", "1");
    data.SetField("B", "0");
    data.SetField("C", "true");
    // One box stands for the three keys named in its id. They start as 1, 0 and true, which do not
    // agree, so the box is partially checked.
    auto* m = static_cast<TFormField_MultiCheck*>(one(R"(<field id="A,B,C" type="MULTICHECK" description="all"/>)"));
    EXPECT_EQ(m->fControl->checkState(), Qt::PartiallyChecked);
    // A click on the partial state switches all three keys on and writes them alike, so the true
    // of C becomes 1. The next click switches all of them off.
    m->fControl->click();
    EXPECT_EQ(stored("A") + stored("B") + stored("C"), "111");
    EXPECT_EQ(m->fControl->checkState(), Qt::Checked);
    EXPECT_TRUE(frame->IsModified());
    m->fControl->click();
    EXPECT_EQ(stored("A") + stored("B") + stored("C"), "000");
}

TEST_F(KindsTest, BlockLinesAndButtons)
{
    data.SetField("T", "a\\nb");
    auto* b = static_cast<TFormField_Block*>(
        one(R"(<field id="T" type="BLOCK" description="t" width="100" linecount="3"/>)"));
    // `data` holds a backslash and the letter n, not a line break. The field shows it as two lines
    // and then writes real line endings, so the stored notation changes.
    EXPECT_EQ(b->fControl->toPlainText(), "a\nb");
    EXPECT_EQ(b->GetData(), "a\r\nb\r\n");
    const int lineHeight = QFontMetrics(b->fControl->font()).boundingRect("Tg").height();
    // The expected height is worked out from the control's own font, so the test does not depend
    // on the fonts of the machine. With a line height of 15 it would be 3 * 15 + 6 = 51.
    EXPECT_EQ(b->fControl->height(), 3 * lineHeight + 6);

    frame = build(R"(<form><PAGE id="P" description="P"><field id="T" description="t"/>
        <field id="APPLYBUTTON" type="BUTTON" description="Save" default="1"/>
        <field id="NOACTION" type="BUTTON" description="Nothing"/></PAGE></form>)");
    TGenericDataSet bound;
    frame->SetDataSet(&bound);
    auto* save = static_cast<TFormField_Button*>(frame->GetField("APPLYBUTTON"));
    // The button finds its action by its id and follows the state of that action. Apply is
    // disabled while nothing has changed, becomes usable with the first edit, and is disabled
    // again once the click has applied it.
    EXPECT_EQ(save->fAction, frame->ApplyData());
    EXPECT_TRUE(save->fControl->isDefault());
    EXPECT_FALSE(save->fControl->isEnabled());
    static_cast<TFormField_Text*>(frame->GetField("T"))->fControl->setText("x");
    EXPECT_TRUE(save->fControl->isEnabled());
    save->fControl->click();
    EXPECT_EQ(bound.GetField("T"), "x");
    EXPECT_FALSE(save->fControl->isEnabled());
    EXPECT_TRUE(frame->GetField("NOACTION")->GetWinControl()->isEnabled());

    // A read-only form: a button with an action follows the action alone
    // (a modify button stays usable), one without follows the form.
    QAction modify(nullptr);
    // The object name links the action to the field: it has to equal the id of the button in the
    // form below.
    modify.setObjectName("MODIFYBUTTON");
    // The frame is put together step by step here instead of with build(), so that the outside
    // action is already in the list when BuildForm() makes the buttons.
    frame = std::make_unique<TdynamicFrame>(&mainForm.State());
    frame->ExternalCustomActions = {&modify};
    writeForm("TEST", R"(<form><PAGE id="P" description="P"><field id="T" description="t"/>
        <field id="MODIFYBUTTON" type="BUTTON" description="Modify"/>
        <field id="NOACTION" type="BUTTON" description="Nothing"/></PAGE></form>)");
    frame->LoadForm2("TEST");
    frame->BuildForm();
    frame->SetFormEnabled(false);
    QWidget* modifyButton = frame->GetField("MODIFYBUTTON")->GetWinControl();
    EXPECT_TRUE(modifyButton->isEnabled());
    EXPECT_FALSE(frame->GetField("NOACTION")->GetWinControl()->isEnabled());
    // The form stays disabled from here on. Switching the action alone turns the button off and
    // on, so the link keeps working after the form has been built.
    modify.setEnabled(false);
    EXPECT_FALSE(modifyButton->isEnabled());
    modify.setEnabled(true);
    EXPECT_TRUE(modifyButton->isEnabled());
}

// A button's width from the form is the least it takes: a caption that
// needs more (a wider font, a longer translation) widens it, and the fields
// after it move along instead of covering it.
TEST_F(KindsTest, AButtonIsNeverNarrowerThanItsCaption)
{
    frame = build(R"(<form><bottom-panel>
        <field id="APPLYBUTTON" type="BUTTON" description="Übernehmen &quot;\\ all" width="30"/>
        <HORZ_SPACE amount="8"/>
        <field id="CANCELBUTTON" type="BUTTON" description="Revert" width="30"/>
        </bottom-panel></form>)");
    QWidget* apply = frame->GetField("APPLYBUTTON")->GetWinControl();
    QWidget* revert = frame->GetField("CANCELBUTTON")->GetWinControl();
    // The size hint is the width Qt works out for the caption in the current font, so the check
    // holds for whatever font the machine has.
    for (QWidget* b : {apply, revert})
        EXPECT_GE(b->width(), b->sizeHint().width()) << qobject_cast<QPushButton*>(b)->text().toStdString();
    // QRect::right() is the last pixel inside the button, so 1 is added to reach the first free
    // one, then the 8 of the spacer. A button at 0 that is 90 wide ends at 89, and the next may
    // start at 98.
    EXPECT_GE(revert->x(), apply->geometry().right() + 1 + 8);
}

TEST_F(KindsTest, TrackBarsAndColours)
{
    data.SetField("T", "50000");
    auto* t = static_cast<TFormField_TrackBar*>(one(R"(<field id="T" type="TRACKBAR" description="t"/>)"));
    // Without a max-value of its own the track bar stops at 32767, so 50000 is cut to that. Text
    // that is no number gives 0 below.
    EXPECT_EQ(t->GetData(), "32767");
    data.SetField("T", "x");
    frame->SetDataSet(&data);
    EXPECT_EQ(stored("T"), "0");
    t->Fcontrol->setValue(7);
    EXPECT_EQ(stored("T"), "7");
    // A widget in a hidden window is never visible. The frame has to be shown first, or the check
    // of @visible=false would pass without the property doing anything.
    frame->show();
    frame->SetFormFieldProperties("T", {"@max-value=5", "@visible=false"});
    EXPECT_EQ(t->Fcontrol->maximum(), 5);
    EXPECT_FALSE(t->Fcontrol->isVisible());

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"#FF0000FF", "#FF0000FF"},
                 {"#FF123456", "#FF123456"},
                 {"", "#FF000000"},
                 {"nonsense", "#FF000000"},
                 {"#00FF0000", "#00000000"}};
    // Each case gets a new form, so no colour is left over from the one before. Empty or
    // unreadable text becomes #FF000000, and #00FF0000 comes back as all zeros, without its other
    // digits.
    for (const Case& c : cases) {
        data.SetField("C", c.in);
        auto* f = one(R"(<field id="C" type="COLOR" description="c"/>)");
        EXPECT_EQ(f->GetData(), QString(c.out)) << c.in;
    }
}

TEST_F(KindsTest, ListBoxEditsAreWrittenBackAtOnce)
{
    data.SetField("L", "c,a,b");
    auto* l = static_cast<TFormField_ListBox*>(
        one(R"(<field id="L" type="LISTBOX" width="120" height="100" operations="reorder,remove" sorted="true"/>)"));
    // The sorting is done on loading, so c,a,b is already a,b,c before the user touches the list.
    // Nothing is selected yet, hence no move is possible.
    EXPECT_EQ(l->GetData(), "a,b,c");
    EXPECT_FALSE(l->CanMoveUp());
    l->fControl->setCurrentRow(1);
    EXPECT_TRUE(l->CanMoveUp());
    EXPECT_TRUE(l->CanMoveDown());
    // The selection travels with the moved item. That is why the next call, without selecting
    // again, takes b back down to where it was.
    l->MoveSelectedUp();
    EXPECT_EQ(stored("L"), "b,a,c");
    l->MoveSelectedDown();
    EXPECT_EQ(stored("L"), "a,b,c");
    l->fControl->setCurrentRow(2);
    EXPECT_FALSE(l->CanMoveDown());
    EXPECT_EQ(l->GetSelectedData(), QStringList{"c"});
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(l->fControl, &del);
    EXPECT_EQ(stored("L"), "a,b");
    EXPECT_TRUE(frame->IsModified());
    // New items go in at the given row in their own order, so a,b becomes a,x,y,b. The sorting is
    // not applied again, as the result shows.
    l->InsertData({"x", "y"}, 1);
    EXPECT_EQ(stored("L"), "a,x,y,b");

    // Without the operations the list stays as it is.
    auto* fixed = static_cast<TFormField_ListBox*>(one(R"(<field id="L" type="LISTBOX" width="120"/>)"));
    fixed->fControl->setCurrentRow(1);
    EXPECT_FALSE(fixed->CanMoveUp());
    EXPECT_FALSE(fixed->CanRemoveSelected());
    QCoreApplication::sendEvent(fixed->fControl, &del);
    // The order is again that of `data`: this list does not sort, and the edits in the earlier
    // form were never applied. The Delete key that removed an item there changes nothing here.
    EXPECT_EQ(fixed->GetData(), "c,a,b");
}

TEST_F(KindsTest, LabelsAndHiddenFieldsKeepTheirValue)
{
    data.SetField("L", "shown");
    data.SetField("H", "kept");
    frame = build(R"(<form><PAGE id="P" description="P"><field id="L" type="LABEL" description="x"/>
                    <field id="H" type="HIDDEN"/></PAGE></form>)");
    frame->SetDataSet(&data);
    EXPECT_EQ(frame->GetField("L")->GetData(), "shown");
    EXPECT_EQ(frame->GetField("H")->GetData(), "kept");
    // A label drops the description given in the form and shows its bound value alone. It also
    // refuses the focus, as there is nothing to type into.
    EXPECT_EQ(frame->GetField("L")->fdesc, "");
    EXPECT_FALSE(frame->GetField("L")->SetFocus());
}

TEST_F(KindsTest, FolderPathOffersToCreateAMissingFolder)
{
    const QString existing = programDir.path();
    data.SetField("F", existing);
    auto* f = static_cast<TFormField_Folder*>(one(R"(<field id="F" type="FILEPATH" description="f" width="200"/>)"));
    const QString missing = existing + "/new/sub";
    f->fControl->setText(missing);
    prompts.queueMessage(ov::mrCancel);
    // The answer has to be queued before this call, because the check asks at once. Cancel puts
    // back the last folder that existed and creates nothing.
    f->ExitCheck();
    EXPECT_EQ(f->fControl->text(), existing);
    EXPECT_FALSE(QDir(missing).exists());
    f->fControl->setText(missing);
    prompts.queueMessage(ov::mrOk);
    f->ExitCheck();
    // Both levels, new and sub, are missing before, so agreeing creates the whole path and not
    // just the last folder.
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_EQ(stored("F"), missing);
    ASSERT_EQ(prompts.messages().size(), 2);
}

TEST_F(KindsTest, AnEmptyDateStaysEmptyAndItsCalendarOpensAtToday)
{
    auto* d = static_cast<TFormField_Date*>(one(R"(<field id="D" type="DATE" description="d" width="120"/>)"));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(d->fControl->text(), "Choose a date");
    EXPECT_EQ(d->GetData(), "");
    // A click into the empty field drops the calendar down, at today.
    QTest::mouseClick(d->fControl, Qt::LeftButton, {}, QPoint(10, d->fControl->height() / 2));
    QCalendarWidget* calendar = d->fControl->calendarWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, 2000));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->monthShown(), today.month());
    // The calendar marks today although the field holds no date. The mark is a place to start from
    // and must not count as a choice, which the steps after Escape confirm.
    EXPECT_EQ(calendar->selectedDate(), today);
    // Closed without a choice, the field is still empty.
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }, 2000));
    EXPECT_EQ(d->GetData(), "");
    EXPECT_EQ(stored("D"), "");
    EXPECT_EQ(d->fControl->text(), "Choose a date");
    // Opened again and a day chosen with the keys, the field holds that day.
    QTest::mouseClick(d->fControl, Qt::LeftButton, {}, QPoint(10, d->fControl->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, 2000));
    // The keys for picking a day go to the grid of days, an item view inside the calendar widget.
    // Return accepts the marked day, today.
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(stored("D"), today.toString("yyyy-MM-dd"));
    EXPECT_NE(d->fControl->text(), "Choose a date");
    // The lowest date Qt gives a date edit by default lies in 1752. Its year must not show up in
    // place of the chosen day.
    EXPECT_FALSE(d->fControl->text().contains("1752"));
}

TEST_F(KindsTest, TheFolderCheckRunsWhenTheUserLeavesTheFieldNotWhenTheWindowLosesTheFocus)
{
    // The prompt text has to contain %s, as the path is put there and the check near the end looks
    // for it in the message.
    writeConfig("ovlang_EN.ini", "[PROMPT_TEXTS]\nCONFIRM_DIR_CREATE=Create %s?\n");
    SwitchLanguage("EN");
    const QString existing = programDir.path();
    data.SetField("F", existing);
    frame = build(R"(<form><PAGE id="P" description="P"><field id="F" type="FILEPATH" description="f" width="200"/>
        <br/><field id="NEXT" description="n" width="100"/></PAGE></form>)");
    frame->SetDataSet(&data);
    auto* f = static_cast<TFormField_Folder*>(frame->GetField("F"));
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    f->fControl->setFocus();
    f->fControl->selectAll();
    const QString missing = existing + "/typed";
    // Real key presses leave the field in the state a user would, with the focus in it and a
    // missing folder in the text. The check must stay silent until the field is really left.
    QTest::keyClicks(f->fControl, missing);
    // Another window comes forward: no question.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The text after << is evaluated only when the check fails. In the good case first() is
    // therefore not called on an empty list.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().first().text.toStdString();
    // Back in the form, clicking the browse button does not leave the field.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The queued empty result stands for a folder chooser that is closed without a choice, so the
    // typed path is still in the field for the steps below.
    prompts.queueFolder(std::nullopt);
    QTest::mouseClick(f->fBrowser, Qt::LeftButton);
    EXPECT_EQ(prompts.folderChoosers().size(), 1);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().first().text.toStdString();
    EXPECT_TRUE(f->fControl->hasFocus());
    // Tab to the next field: now the user is asked.
    prompts.queueMessage(ov::mrCancel);
    // The answer is queued just before the field is left. Exactly one message shows that neither
    // the other window nor the browse button had asked earlier.
    QTest::keyClick(f->fControl, Qt::Key_Tab);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().text.contains(missing));
    EXPECT_EQ(f->fControl->text(), existing);
    EXPECT_FALSE(QDir(missing).exists());
}

} // namespace
