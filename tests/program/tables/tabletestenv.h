#pragma once
// A private program folder holding copies of the shipped table tiles and
// system pictures, a private user folder, a fake main window and a scripted
// prompt service; the table style manager starts empty for every test.

#include "event/roomreader.h"
#include "foundation/drawing.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/seat.h"
#include "rooms/segment.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// Tests that use the shipped tiles share one program folder, so that the
// style manager reads each style once for the whole test program; a test
// that needs a folder of its own gets an empty one and a fresh manager.
struct TablesEnv {
    std::unique_ptr<QTemporaryDir> ownProgramDir;
    QString programPath;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;

    explicit TablesEnv(bool shippedImages = true)
    {
        if (shippedImages) {
            programPath = sharedProgramFolder();
        } else {
            ownProgramDir = std::make_unique<QTemporaryDir>();
            programPath = ownProgramDir->path();
            QDir(programPath).mkpath("config");
        }
        ov::SetProgramFolder(programPath);
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        InitSharedGraphics();
        RegisterTableElements();
        RegisterSeatElements();
        InstallRoomObjectReader();
        if (managerFolder() != programPath)
            ReleaseTableStyleManager();
        managerFolder() = programPath;
    }
    ~TablesEnv()
    {
        if (ownProgramDir) {
            ReleaseTableStyleManager();
            managerFolder().clear();
        }
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
    }
    TablesEnv(const TablesEnv&) = delete;
    TablesEnv& operator=(const TablesEnv&) = delete;

    static QString sharedProgramFolder()
    {
        static QTemporaryDir dir;
        static const bool filled = [] {
            QDir(dir.path()).mkpath("config");
            copyFolder(QStringLiteral(OV_SOURCE_DIR "/images/tables"), dir.path() + "/images/tables");
            copyFolder(QStringLiteral(OV_SOURCE_DIR "/images/system"), dir.path() + "/images/system");
            return true;
        }();
        (void)filled;
        return dir.path();
    }
    // The program folder the style manager has read from.
    static QString& managerFolder()
    {
        static QString folder;
        return folder;
    }

    QString program(const QString& rel) const { return programPath + u'/' + rel; }

    static void copyFolder(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir src(from);
        for (const QString& f : src.entryList(QDir::Files))
            QFile::copy(src.filePath(f), to + u'/' + f);
    }
    static void write(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    // A small PNG of one colour.
    static void writePng(const QString& path, int w, int h, QRgb argb = 0xFF336699u)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(argb);
        img.save(path, "PNG");
    }
};

// The XML an object writes.
// The tiles of a style that were found.
inline int LoadedTiles(const TSegmentImageList* list)
{
    int n = 0;
    for (int t = 0; t < SegmentTypeCount; ++t)
        n += list->Image(t).isNull() ? 0 : 1;
    return n;
}

inline QByteArray XmlOf(TOV_Object& o)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    o.WriteXML(b);
    return b.data();
}

inline QByteArray XmlOf(const TTableSegment& s)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    s.WriteXML(b);
    return b.data();
}

// The attributes of the first start tag in the text (a test-side parser: the
// writers produce one simple tag per line).
inline TXmlAttribs AttribsOf(const QByteArray& xml)
{
    TXmlAttribs a;
    const QString s = QString::fromUtf8(xml);
    const qsizetype end = s.indexOf(u'>');
    const QString tag = s.left(end);
    qsizetype i = tag.indexOf(u' ');
    while (i >= 0 && i < tag.size()) {
        const qsizetype eq = tag.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString name = tag.mid(i, eq - i).trimmed();
        const qsizetype q1 = tag.indexOf(u'"', eq);
        const qsizetype q2 = tag.indexOf(u'"', q1 + 1);
        QString value = tag.mid(q1 + 1, q2 - q1 - 1);
        value.replace("&quot;", "\"")
            .replace("&apos;", "'")
            .replace("&gt;", ">")
            .replace("&lt;", "<")
            .replace("&amp;", "&");
        a.Add(name, value);
        i = q2 + 1;
    }
    return a;
}

inline TXYWH R(int l, int t, int w, int h) { return TXYWH{l, t, w, h}; }

inline std::ostream& operator<<(std::ostream& os, const TXYWH& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
