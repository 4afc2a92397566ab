#pragma once
// What the place-card tests share: private program and user folders with the
// shipped configuration, language files and card field lists, a card store
// of its own, and small builders of formats, layouts and card objects.

#include "program/event/eventtestenv.h"

#include "cards/cardlayouts.h"
#include "cards/cardobjects.h"
#include "cards/cardtext.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QDirIterator>

// The text of an object's XML element.
inline QString CardXml(const TOV_CardObject& o)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    o.WriteXML(b);
    return QString::fromUtf8(b.data());
}

// The report markup an object writes for a cell at `origin`.
inline QString CardMarkup(const TOV_CardObject& o, QPointF origin = {})
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    o.WriteCardTemplate(b, origin);
    return QString::fromUtf8(b.data());
}

inline TRectF R(float x, float y, float w, float h) { return TRectF{x, y, w, h}; }

// The build folder's pictures/, where tests leave what they draw.
inline QString CardPicturesFolder()
{
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    return dir;
}

// A format of the given card size, sheet, margins, gaps and counts.
inline TOV_CardFormat* AddTestFormat(TCardStore& store, const QString& name, float cw, float ch, int cols, int rows,
                                     float pageW = 210, float pageH = 297, float ml = 10, float mt = 15, float cs = 5,
                                     float rs = 0, bool userDef = false)
{
    TOV_CardFormat* f = store.Formats().Add();
    f->SetName(name);
    f->SetEUserDef(userDef);
    const QList<QPair<const char*, QString>> values = {
        {"CARD_WIDTH", QString::number(cw) + "mm"},       {"CARD_HEIGHT", QString::number(ch) + "mm"},
        {"PAGE_WIDTH", QString::number(pageW) + "mm"},    {"PAGE_HEIGHT", QString::number(pageH) + "mm"},
        {"CARD_MARGIN_LEFT", QString::number(ml) + "mm"}, {"CARD_MARGIN_TOP", QString::number(mt) + "mm"},
        {"CARD_COLSEP", QString::number(cs) + "mm"},      {"CARD_ROWSEP", QString::number(rs) + "mm"},
        {"CARD_COLCOUNT", QString::number(cols)},         {"CARD_ROWCOUNT", QString::number(rows)}};
    for (const auto& v : values)
        f->Dataset()->SetField(QLatin1String(v.first), v.second);
    return f;
}

// A text block of the stored text at a place.
inline TOV_CardTextObject* AddTestText(TOV_CardObject* parent, const TRectF& r, const QString& stored,
                                       const QString& font = QStringLiteral("Liberation Sans"), int size = 14)
{
    TOV_CardTextObject* t = TOV_CardTextObject::CreateTextRect(r, QString(), font, size, {}, 0xFF000000u,
                                                               taLeftJustify);
    t->SetStoredText(stored);
    parent->AddChild(t);
    return t;
}

// The shipped configuration and language files (English), the guest field
// catalogue, the card field lists and a card store of the test's own.
class CardTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        CreateFieldCatalogues();
        BuildCardFieldLists();
        InstallCardStore(&store);
    }
    void TearDown() override
    {
        InstallCardStore(nullptr);
        EventTest::TearDown();
    }
    // The shipped cards files in the program folder.
    void shippedCards()
    {
        QDirIterator it(SourceFile("config/cards"), {"*.ovc"}, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            WriteFile(program("config/cards/" + QFileInfo(file).fileName()), ReadAll(file));
        }
        QDirIterator pictures(SourceFile("images/clipart"), QDir::Files);
        while (pictures.hasNext()) {
            const QString file = pictures.next();
            WriteFile(program("images/clipart/" + QFileInfo(file).fileName()), ReadAll(file));
        }
    }
    TCardStore store{&mainForm.State()};
};
