#include "shell/startwindows.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

TSplash* g_splash = nullptr;
const QString kMissingTips = QStringLiteral("TIP OF THE DAY Textfile is missing");

} // namespace

TSplash::TSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(300, 200);
    picture_.load(DataFolderPath(QStringLiteral("splash.png"), QStringLiteral("system")));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TSplash::~TSplash()
{
    if (g_splash == this)
        g_splash = nullptr;
}

void TSplash::SetStatus(const QString& text)
{
    status_ = text;
    repaint();
}

void TSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(36, 67, 130));
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(16, 176, 270, 18), Qt::AlignLeft | Qt::AlignVCenter, status_);
}

TSplash* Splash() { return g_splash; }

void CreateSplash()
{
    if (g_splash)
        return;
    g_splash = new TSplash();
    g_splash->show();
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
    if (FCurrentTip < 0 || FCurrentTip >= FTips.size())
        FCurrentTip = 0;
    return TipText();
}

QString TTipOfTheDay::PreviousTip()
{
    --FCurrentTip;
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
    return value.trimmed() == QLatin1String("1");
}

TTipOfTheDayForm::TTipOfTheDayForm(TGenericDataSet* system, QWidget* parent) : QDialog(parent), system_(system)
{
    setObjectName(QStringLiteral("TIPOFTHEDAY"));
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("TIPOFTHEDAY"), QStringLiteral("TIPOFTHEDAY")));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("TIPOFTHEDAY_HEADING"),
                                             QStringLiteral("Did you know ...")),
                               this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    layout->addWidget(heading);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setMinimumSize(380, 120);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setFrameShape(QFrame::StyledPanel);
    text_->setMargin(8);
    text_->setAutoFillBackground(true);
    QPalette pal = text_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    text_->setPalette(pal);
    layout->addWidget(text_, 1);
    auto* row = new QHBoxLayout();
    showNextTime_ = new QCheckBox(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("TIPOFTHEDAY_SHOWNEXTTIME"),
                                                QStringLiteral("Show tips at start-up")),
                                  this);
    row->addWidget(showNextTime_);
    row->addStretch(1);
    auto button = [&](const char* key, const char* def) {
        auto* b = new QPushButton(
            LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QString::fromLatin1(key), QString::fromLatin1(def)), this);
        b->setObjectName(QString::fromLatin1(key));
        row->addWidget(b);
        return b;
    };
    connect(button("PREVIOUS_TIP", "&Previous"), &QPushButton::clicked, this, &TTipOfTheDayForm::Previous);
    connect(button("NEXT_TIP", "&Next"), &QPushButton::clicked, this, &TTipOfTheDayForm::Next);
    connect(button("CLOSE_FORM", "&Close"), &QPushButton::clicked, this, &TTipOfTheDayForm::CloseForm);
    layout->addLayout(row);

    tips_.LoadTips();
    TUTF8IniFile* user = UserSettingsFile();
    const QString show = user
        ? user->ReadString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), QStringLiteral("1"))
        : QStringLiteral("1");
    showNextTime_->setChecked(show.trimmed() == QLatin1String("1"));
    bool ok = false;
    const int last = user
        ? user->ReadString(QStringLiteral("Settings"), QStringLiteral("LastTip"), QString()).toInt(&ok)
        : 0;
    tips_.SetCurrent(ok ? last : -1);
    Next();
    setFixedSize(sizeHint()); // not resizable
}

void TTipOfTheDayForm::Next() { text_->setText(tips_.NextTip()); }

void TTipOfTheDayForm::Previous() { text_->setText(tips_.PreviousTip()); }

QString TTipOfTheDayForm::ShownText() const { return text_->text(); }

void TTipOfTheDayForm::CloseForm()
{
    const QString value = showNextTime_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (TUTF8IniFile* user = UserSettingsFile()) {
        user->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), value);
        user->WriteString(QStringLiteral("Settings"), QStringLiteral("LastTip"), QString::number(tips_.Current()));
        user->UpdateFile();
    }
    if (system_)
        system_->SetField(QStringLiteral("SYS_SHOWTIPOFTHEDAY"), value);
    accept();
}

void ShowTipOfTheDayAtStart(TGenericDataSet* system, QWidget* parent)
{
    if (!ShowTipOfTheDayAtStartWanted())
        return;
    auto* form = new TTipOfTheDayForm(system, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}
