/*
 * Shows how far the start has come, and then a tip. The splash window hangs on g_splash, and
 * status texts are dropped unless CreateSplash ran first. TTipOfTheDay holds the lines of the tip
 * file and an index that wraps round at both ends; the form moves the index, puts the text into
 * FFormData and hands that to its frame. CloseForm writes the index and the check box to the user
 * settings, where the next opening picks them up.
 */
#include "shell/startwindows.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"

#include "dynforms/dynframe.h"
#include "platform/colour.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScreen>

namespace {

TSplash* g_splash = nullptr;
const QString kMissingTips = QStringLiteral("TIP OF THE DAY Textfile is missing");

} // namespace

TSplash::TSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(300, 200);
    FPicture.load(DataFolderPath(QStringLiteral("splash.png"), QStringLiteral("system")));
    // Needs the fixed size set above. On a 1920 x 1080 screen at the origin the centres are (959,
    // 539) and (149, 99), so the window goes to (810, 440).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TSplash::~TSplash()
{
    // Whoever deletes the splash window, the global pointer does not outlive it, and CreateSplash
    // can make a new one.
    if (g_splash == this)
        g_splash = nullptr;
}

void TSplash::SetStatus(const QString& text)
{
    FStatus = text;
    // Painted at once rather than with update(), which would wait for the event loop while the
    // start is still busy.
    repaint();
    emit statusChanged(text);
}

void TSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(36, 67, 130));
    if (!FPicture.isNull())
        p.drawImage(0, 0, FPicture);
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(16, 176, 270, 18), Qt::AlignLeft | Qt::AlignVCenter, FStatus);
}

void CreateSplash()
{
    if (g_splash)
        return;
    g_splash = new TSplash();
    g_splash->show();
    // Lets the new window appear before the start goes on, as the event loop may not be running
    // yet.
    QApplication::processEvents();
}

void FreeSplash()
{
    delete g_splash;
    g_splash = nullptr;
}

void SetSplashStatus(const QString& key)
{
    if (g_splash)
        g_splash->SetStatus(LocalizedText(QStringLiteral("UI_LABELS"), key, key));
}

// ---- Tip of the day ------------------------------------------------------------------------

void TTipOfTheDay::LoadTips()
{
    // Emptied first, so a file that cannot be opened leaves no tips and TipText answers with the
    // missing-file text.
    FTips.clear();
    QFile file(
        ConfigFilePath(QStringLiteral("tipoftheday_pro_") + CurrentLanguageCode().toUpper() + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        FTips << line;
    }
    // Only empty lines at the end go. A file of "a", an empty line and "b" gives three tips, the
    // second one blank.
    while (!FTips.isEmpty() && FTips.last().isEmpty())
        FTips.removeLast();
}

QString TTipOfTheDay::TipText() const
{
    return FCurrentTip >= 0 && FCurrentTip < FTips.size() ? FTips[FCurrentTip] : kMissingTips;
}

QString TTipOfTheDay::NextTip()
{
    ++FCurrentTip;
    // With three tips, index 2 becomes 3 and wraps to 0; the starting value -1 becomes 0. Without
    // tips the index also ends at 0, which TipText still finds out of range.
    if (FCurrentTip < 0 || FCurrentTip >= FTips.size())
        FCurrentTip = 0;
    return TipText();
}

QString TTipOfTheDay::PreviousTip()
{
    --FCurrentTip;
    // With three tips, index 0 becomes -1 and wraps to 2. An index left over from a longer tip
    // file also lands on the last tip.
    if (FCurrentTip > FTips.size() - 1 || FCurrentTip < 0)
        FCurrentTip = FTips.size() - 1;
    return TipText();
}

bool ShowTipOfTheDayAtStartWanted()
{
    TUTF8IniFile* user = UserSettingsFile();
    const QString value = user
        ? user->ReadString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), QStringLiteral("1"))
        : QStringLiteral("1");
    // Blanks around the value do not matter, but any other text, "true" included, means no.
    return value.trimmed() == QLatin1String("1");
}

namespace {

QAction* tipAction(QObject* owner, const char* name, std::function<void()> run)
{
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    // The owner is both parent and context of the connection, so the action and the captured form
    // pointer are not used after the form is gone.
    QObject::connect(a, &QAction::triggered, owner, [run = std::move(run)] { run(); });
    return a;
}

QString userSetting(const char* key, const QString& def)
{
    TUTF8IniFile* user = UserSettingsFile();
    return user ? user->ReadString(QStringLiteral("Settings"), QString::fromLatin1(key), def) : def;
}

} // namespace

TTipOfTheDayForm::TTipOfTheDayForm(TProgramState& state, QWidget* parent) : QDialog(parent), FSystem(state.SystemData())
{
    setObjectName(QStringLiteral("TIPOFTHEDAY"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ov::ColorToQColor(state.ColorMapColor()));
    setPalette(pal);
    setAutoFillBackground(true);
    FFrame = new TdynamicFrame(&state, this);
    FFrame->CustomActions = {tipAction(this, "NEXT_TIP", [this] { Next(); }),
                             tipAction(this, "PREVIOUS_TIP", [this] { Previous(); }),
                             tipAction(this, "CLOSE_FORM", [this] { CloseForm(); })};
    FFrame->LoadForm2(QStringLiteral("TIPOFTHEDAY"));
    FFrame->BuildForm();
    FFrame->FitSize();
    FFrame->move(0, 0);
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("TIPOFTHEDAY"), QStringLiteral("TIPOFTHEDAY")));
    FFormData = new TGenericDataSet;
    FFormData->SetField(QStringLiteral("SHOWNEXTTIME"), QStringLiteral("1"));
    FFormData->SetField(QStringLiteral("TIPTEXT"), QStringLiteral("Testtext"));
    FTips.LoadTips();
    // As the window opens: the check box from the settings, the tip after
    // the one shown last.
    FFormData->SetField(QStringLiteral("SHOWNEXTTIME"), userSetting("ShowTipOfTheDay", QStringLiteral("1")));
    bool ok = false;
    const int last = userSetting("LastTip", QString()).toInt(&ok);
    // A stored 4 opens index 5, or index 0 if there are only five tips. A missing or non-numeric
    // value gives -1, so the first tip opens.
    FTips.SetCurrent(ok ? last : -1);
    Next();
    // Not resizable.
    setFixedSize(FFrame->size());
}

TTipOfTheDayForm::~TTipOfTheDayForm()
{
    // The frame goes first, because it was handed FFormData as its data set.
    delete FFrame;
    delete FFormData;
}

// The first call comes from the constructor, before the frame has been given FFormData; the check
// box value read from the settings must stand then. On later calls the frame's local value is the
// newer one and is copied back before the data set is handed over again.
void TTipOfTheDayForm::showTip(const QString& text)
{
    // The check box keeps what the user left in it.
    if (FFrame->LocalFormData() && FFrame->ExternalDataset() == FFormData)
        FFormData->SetField(QStringLiteral("SHOWNEXTTIME"),
                            FFrame->LocalFormData()->GetField(QStringLiteral("SHOWNEXTTIME")));
    FFormData->SetField(QStringLiteral("TIPTEXT"), text);
    FFrame->SetDataSet(FFormData);
}

void TTipOfTheDayForm::Next() { showTip(FTips.NextTip()); }

void TTipOfTheDayForm::Previous() { showTip(FTips.PreviousTip()); }

void TTipOfTheDayForm::CloseForm()
{
    // Read from the frame's local data, since FFormData gets the user's choice only when another
    // tip is shown.
    const QString value = FFrame->LocalFormData()->GetField(QStringLiteral("SHOWNEXTTIME"));
    if (TUTF8IniFile* user = UserSettingsFile()) {
        user->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), value);
        // The index is stored, not the text, so lines inserted into the tip file shift which tip
        // comes next.
        user->WriteString(QStringLiteral("Settings"), QStringLiteral("LastTip"), QString::number(FTips.Current()));
        user->UpdateFile();
    }
    // Done even without a settings file, so the running program knows the choice as well.
    if (FSystem)
        FSystem->SetField(QStringLiteral("SYS_SHOWTIPOFTHEDAY"), value);
    accept();
}
