#pragma once
// Private folders, a fake main window and a scripted prompt service for one
// test, and small room objects that stand in for tables and seats.

#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

struct RoomTestEnv {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;

    RoomTestEnv()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        ov::SetDocumentsFolder(docsDir.path());
        QDir(programDir.path()).mkpath("config");
    }
    ~RoomTestEnv()
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
};

// A table stand-in: IsTable, a number of seats, and its own copy.
class TestTable : public TOV_Object {
public:
    TestTable(TOV_Object* parent, const TXYWH& r, int seats = 0, const QString& label = {})
        : TOV_Object(ovTable, parent, r), seats_(seats)
    {
        FLabel = label;
        // The base constructor's tree change saw a plain object; number again
        // now that this is a table.
        if (parent)
            TreeChange();
    }
    bool IsTable() override { return true; }
    int ReadSeatCount() override { return seats_; }
    void RenumSeats(int& sc) override
    {
        firstSeatNumber = sc;
        sc += seats_;
    }
    QString ReadETableID() override { return FLabel.isEmpty() ? QStringLiteral("T%1").arg(FTableIdx + 1) : FLabel; }
    double CalculateScore() override { return score; }
    TOV_Object* CreateCopy(TOV_Object* parent, bool) override
    {
        auto* c = new TestTable(parent, FRect, seats_, FLabel);
        c->CopyCommonFields(*this);
        return c;
    }

    int firstSeatNumber = -1;
    double score = 0;

private:
    int seats_;
};

// Counts live instances, to see that destruction frees each exactly once.
class CountedObject : public TOV_Object {
public:
    CountedObject(TOV_Object* parent, const TXYWH& r, TObjectType t = ovShape) : TOV_Object(t, parent, r) { ++live; }
    ~CountedObject() override { --live; }
    static int live;
};

// The XML an object writes.
inline QByteArray XmlOf(TOV_Object& o)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    o.WriteXML(b);
    return b.data();
}
