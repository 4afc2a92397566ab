#pragma once
// A private program folder holding the shipped configuration (language
// files, settings, filters.xml, defaulting.xml), a user data folder, a fake
// main window and a scripted prompt service for one test; helpers that make
// guests and seats without an event.

#include "event/defaulter.h"
#include "event/filterset.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/seat.h"
#include "support/program/eventservices_fake.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QString ShippedConfig(const QString& name) { return QString(OV_SOURCE_DIR) + "/config/" + name; }

class ScriptTestEnv {
public:
    // `extraTexts`: lines appended to the English language layer (ovlang_pro_EN.ini).
    explicit ScriptTestEnv(const QByteArray& extraTexts = {})
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        ov::SetDocumentsFolder(docsDir.path());
        QDir(programDir.path()).mkpath("config");
        SetCustomizationId(QString());
        for (const char* name : {"ovlang_DE.ini", "ovlang_EN.ini", "ovconfig.ini", "ovdefaults.ini", "filters.xml",
                                 "defaulting.xml", "firstnames.map"})
            QFile::copy(ShippedConfig(name), program(QString("config/") + name));
        if (!extraTexts.isEmpty())
            write(program("config/ovlang_pro_EN.ini"), extraTexts);
        savedServices = EventServices();
        mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
        SwitchLanguage("EN");
        OpenProgramSettingsFiles();
    }

    ~ScriptTestEnv()
    {
        EventServices() = savedServices;
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
    }

    QString program(const QString& rel) const { return programDir.filePath(rel); }

    static void write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

    // A guest of an event without guests, with fields set through SetField
    // (so its state follows them) and its name made from them.
    TOV_Guest* guest(const QString& key, std::initializer_list<std::pair<const char*, const char*>> fields = {})
    {
        auto* g = new TOV_Guest(new TGenericDataSet, guestEvent_);
        g->SetKey(key);
        for (const auto& [name, value] : fields)
            g->GuestData()->SetField(name, value);
        g->UpdateGuestName();
        guests_.emplace_back(g);
        return g;
    }

    TOV_Seat* seat(const QString& number)
    {
        auto* s = new TOV_Seat(nullptr, TXYWH{0, 0, 60, 60});
        s->SetSeatID(number);
        seats_.emplace_back(s);
        return s;
    }

    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;
    TEventServices savedServices;

private:
    TFakeEvent guestEvent_;
    // Seats go before guests: both sides clear their reference either way.
    std::vector<std::unique_ptr<TOV_Guest>> guests_;
    std::vector<std::unique_ptr<TOV_Seat>> seats_;
};

// One filter from a script text.
inline std::unique_ptr<TOV_FilterSet> FilterSetFrom(const QByteArray& body)
{
    return std::make_unique<TOV_FilterSet>("<OV_FILTERS>" + body + "</OV_FILTERS>", QStringLiteral("test.xml"));
}

inline std::unique_ptr<TOV_Defaulter> DefaulterFrom(const QByteArray& body)
{
    return std::make_unique<TOV_Defaulter>("<OV_DEFAULTS>" + body + "</OV_DEFAULTS>", QStringLiteral("test.xml"));
}
