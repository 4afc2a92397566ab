// The colour picker: the 56-colour palette window shared by all pickers,
// the custom colour, other colours from the colour dialog, no colour, the
// user's custom colours kept in ovuser.ini, and the picker's colour
// interface.

#include "formstestenv.h"

#include "controls/colorpickcombo.h"
#include "foundation/inifile.h"

#include <QTest>

namespace {

class ColorPickerTest : public FormsTest {
protected:
    ColorPickerTest()
    {
        OpenProgramSettingsFiles();
        // Each test starts with the custom colours of its own settings.
        TColorPickerForm::FreeShared();
    }
    ~ColorPickerTest() override { TColorPickerForm::FreeShared(); }

    // A picker in a shown window, the palette opened with a click on it.
    TColorPickCombo* Picker(QWidget& form)
    {
        form.resize(200, 120);
        auto* picker = new TColorPickCombo(&form);
        picker->setGeometry(10, 10, 80, 22);
        form.show();
        return picker;
    }
    static TColorPickerForm* Open(TColorPickCombo* picker)
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        return TColorPickerForm::Shared();
    }
};

constexpr ov::TColor rgb(int r, int g, int b) { return ov::TColor(r | (g << 8) | (b << 16)); }

} // namespace

TEST_F(ColorPickerTest, PaletteOfFiftySixColoursInSevenRows)
{
    QWidget form;
    TColorPickCombo* picker = Picker(form);
    TColorPickerForm* palette = Open(picker);
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->width(), 170);
    EXPECT_EQ(palette->height(), 197);
    // Placed below the box.
    EXPECT_EQ(palette->pos(), picker->mapToGlobal(QPoint(0, picker->height())));
    const std::tuple<int, QPoint, ov::TColor> buttons[] = {
        {1, {5, 5}, rgb(0, 0, 0)},        {8, {145, 5}, rgb(64, 0, 64)},       {9, {5, 25}, rgb(32, 32, 32)},
        {28, {65, 65}, rgb(255, 255, 0)}, {50, {25, 125}, rgb(255, 255, 255)}, {56, {145, 125}, rgb(255, 192, 255)}};
    for (const auto& [i, at, color] : buttons) {
        EXPECT_EQ(palette->ColBtn(i)->geometry(), QRect(at, QSize(20, 20))) << i;
        EXPECT_EQ(palette->ColBtn(i)->SqareColor(), color) << i;
    }
    EXPECT_EQ(palette->OtherColBtn->geometry(), QRect(5, 150, 20, 20));
    EXPECT_EQ(palette->OtherBtn->geometry(), QRect(28, 150, 170 - 33, 20));
    EXPECT_EQ(palette->NoneBtn->geometry(), QRect(8, 170, 170 - 13, 20));
    SaveFormPicture(*palette, "colorpicker_palette");

    // A palette colour: its button is down, the custom one up.
    int changes = 0;
    picker->OnChanged = [&](TColorPickCombo*) { ++changes; };
    QTest::mouseClick(palette->ColBtn(28), Qt::LeftButton);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(picker->ActiveColor(), rgb(255, 255, 0));
    EXPECT_EQ(picker->ActiveGPColor(), 0xFFFFFF00u);
    EXPECT_FALSE(picker->NoColor());
    EXPECT_EQ(changes, 1);
    Open(picker);
    EXPECT_TRUE(palette->ColBtn(28)->isChecked());
    EXPECT_FALSE(palette->OtherColBtn->isChecked());
    // Escape closes it without changing the colour.
    QTest::keyClick(palette, Qt::Key_Escape);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(picker->ActiveColor(), rgb(255, 255, 0));
    EXPECT_EQ(changes, 1);

    // Any other colour shows on the custom colour button, pressed.
    picker->SetActiveColor(rgb(1, 2, 3));
    Open(picker);
    EXPECT_TRUE(palette->OtherColBtn->isChecked());
    EXPECT_EQ(palette->OtherColBtn->SqareColor(), rgb(1, 2, 3));
    for (int i = 1; i <= 56; ++i)
        EXPECT_FALSE(palette->ColBtn(i)->isChecked()) << i;
    palette->close();
    SaveFormPicture(form, "colorpicker_combo");
}

TEST_F(ColorPickerTest, NoColourOnlyWhereAllowed)
{
    QWidget form;
    TColorPickCombo* picker = Picker(form);
    TColorPickerForm* palette = Open(picker);
    ASSERT_TRUE(palette->NoneBtn->isVisible());
    EXPECT_EQ(palette->NoneBtn->text(), "Transparent");
    QTest::mouseClick(palette->NoneBtn, Qt::LeftButton);
    EXPECT_TRUE(picker->NoColor());
    EXPECT_EQ(picker->ActiveGPColor(), 0u);
    SaveFormPicture(form, "colorpicker_nocolor");
    picker->SetAllowNoColor(false);
    Open(picker);
    EXPECT_FALSE(palette->NoneBtn->isVisible());
    EXPECT_EQ(palette->height(), 177);
    palette->close();

    // ARGB: an alpha of 0 is no colour; any other alpha a colour, kept as
    // long as the colour is.
    picker->SetActiveGPColor(0x80102030);
    EXPECT_FALSE(picker->NoColor());
    EXPECT_EQ(picker->ActiveColor(), rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(picker->ActiveGPColor(), 0x80102030u);
    picker->SetActiveGPColor(0x00FFFFFF);
    EXPECT_TRUE(picker->NoColor());
    picker->SetActiveColor(rgb(0x10, 0x20, 0x31));
    picker->SetNoColor(false);
    EXPECT_EQ(picker->ActiveGPColor(), 0xFF102031u) << "a new colour is opaque";
}

TEST_F(ColorPickerTest, OtherColoursComeFromTheColourDialog)
{
    QWidget form;
    TColorPickCombo* picker = Picker(form);
    ColorPickerTexts().otherCaption = "More colours...";
    TColorPickerForm* palette = Open(picker);
    EXPECT_EQ(palette->OtherBtn->text(), "More colours...");
    prompts.queueColor(QColor(10, 20, 30));
    QTest::mouseClick(palette->OtherBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.colorChoosers().size(), 1);
    EXPECT_EQ(prompts.colorChoosers()[0].customColors.size(), 16);
    EXPECT_EQ(picker->ActiveColor(), rgb(10, 20, 30));
    EXPECT_EQ(palette->OtherColBtn->SqareColor(), rgb(10, 20, 30));
    EXPECT_FALSE(palette->isVisible());
    // Cancelled: the palette comes back, the colour stays.
    prompts.queueColor(std::nullopt);
    Open(picker);
    QTest::mouseClick(palette->OtherBtn, Qt::LeftButton);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(picker->ActiveColor(), rgb(10, 20, 30));
    palette->close();
    ColorPickerTexts() = TColorPickerTexts();
}

// The user's custom colours of the colour dialog survive the program.
TEST_F(ColorPickerTest, CustomColoursAreKeptInTheUsersSettings)
{
    QList<QRgb> colors;
    for (int i = 0; i < 16; ++i)
        colors << qRgb(i * 10, 255 - i * 10, i);
    TColorPickerForm::Shared()->SetCustomColors(colors);
    TColorPickerForm::FreeShared(); // saves them
    EXPECT_EQ(UserSettingsFile()->ReadString("CustomColors", "ColorA", QString()), "00FF00");
    EXPECT_EQ(UserSettingsFile()->ReadString("CustomColors", "ColorB", QString()), "01F50A");
    EXPECT_FALSE(UserSettingsFile()->ReadString("CustomColors", "ColorP", QString()).isEmpty());
    EXPECT_EQ(TColorPickerForm::Shared()->CustomColors(), colors);
    // And the colour dialog is given them.
    QWidget form;
    TColorPickCombo* picker = Picker(form);
    Open(picker);
    QTest::mouseClick(TColorPickerForm::Shared()->OtherBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.colorChoosers().size(), 1);
    EXPECT_EQ(prompts.colorChoosers()[0].customColors, colors);
    TColorPickerForm::Shared()->close();
}

// The colour fields of forms are such pickers (without "no colour").
TEST_F(ColorPickerTest, ColourFieldsUseThePicker)
{
    TGenericDataSet data;
    data.SetField("C", "#FF00FF00");
    auto frame = build(
        R"(<form><PAGE id="P" description=""><field id="C" type="COLOR" description="Colour"/></PAGE></form>)");
    frame->SetDataSet(&data);
    frame->show();
    auto* picker = qobject_cast<TColorPickCombo*>(frame->GetField("C")->GetWinControl());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->AllowNoColor());
    EXPECT_EQ(picker->ActiveColor(), rgb(0, 255, 0));
    QTest::mouseClick(picker, Qt::LeftButton);
    QTest::mouseClick(TColorPickerForm::Shared()->ColBtn(5), Qt::LeftButton); // (0, 64, 0)
    EXPECT_EQ(frame->GetField("C")->GetData(), "#FF004000");
    EXPECT_EQ(frame->LocalFormData()->GetField("C"), "#FF004000");
}
