/*
 * Stands in for the event-side services while a test runs. The label factory and the table library
 * each save the service they find, take its place and put it back when destroyed, so nested fakes
 * must go in the reverse order of their making. Labels from the factory attach themselves to their
 * object and detach when deleted, while a static count follows how many exist. The library takes
 * over the objects it is given and logs calls as text.
 */
#include "support/program/eventservices_fake.h"

#include "foundation/ovutils.h"
#include "rooms/guestservices.h"
#include "rooms/roomxml.h"

int TFakeInfoLabel::liveCount = 0;

TFakeInfoLabel::TFakeInfoLabel(int x, int y, const QString& t, TOV_Object* linkedobject)
    : TInfoLabelBase(TXYWH{x, y, 50, 50}), text(t)
{
    ++liveCount;
    if (linkedobject) {
        linkedobject->AddLabel(this);
        // The position moves back by half the object's size: x = 100 with an object width of 40
        // gives 80.
        SetERect(
            TXYWH{x - RoundToInt(linkedobject->EWidth() / 2.0), y - RoundToInt(linkedobject->EHeight() / 2.0), 0, 0});
    }
}

TFakeInfoLabel::~TFakeInfoLabel()
{
    --liveCount;
    if (FObject)
        FObject->RemoveLabel(this);
}

TOV_Object* TFakeInfoLabel::CreateCopy(TOV_Object* aParent, bool)
{
    auto* copy = new TFakeInfoLabel(0, 0, text, aParent);
    // The constructor placed the copy relative to its new parent, starting from 0, 0; this puts it
    // at the original's rectangle instead.
    copy->SetERect(ERect());
    return copy;
}

TOV_Object* TFakeInfoLabel::CreateTableEditorCopy(TOV_Object*) { return new TFakeInfoLabel(0, 0, text, FObject); }

void TFakeInfoLabel::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<label ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">" + XmlEscapeUtf8(text) + "</label>");
}

TFakeLabelFactory::TFakeLabelFactory() : previous_(EventServices().labelFactory)
{
    // The font styles are the one argument the fake label does not keep.
    EventServices().labelFactory = [](int x, int y, const QString& text, const QString& fontname, TOV_Object* linked,
                                      int fontsize, TFontStyles, QRgb fontcolor,
                                      TAlignment alignment) -> TInfoLabelBase* {
        auto* l = new TFakeInfoLabel(x, y, text, linked);
        l->fontName = fontname;
        l->fontSize = fontsize;
        l->fontColor = fontcolor;
        l->alignment = alignment;
        return l;
    };
}

TFakeLabelFactory::~TFakeLabelFactory() { EventServices().labelFactory = previous_; }

TFakeTableLibrary::TFakeTableLibrary() : previous_(EventServices().tableLibrary)
{
    EventServices().tableLibrary = this;
}

TFakeTableLibrary::~TFakeTableLibrary()
{
    // The earlier library is back in place before the objects go, so their destructors cannot
    // reach this one through EventServices().
    EventServices().tableLibrary = previous_;
    qDeleteAll(objects);
}

QString TFakeTableLibrary::getUniqueName(const QString& name)
{
    QString n = name;
    // With "Table" and "table1" in use, "Table" becomes "Table2"; a free name comes back
    // unchanged.
    for (int i = 1; names.contains(n, Qt::CaseInsensitive); ++i)
        n = name + QString::number(i);
    return n;
}

bool TFakeTableLibrary::IsValidName(const QString& name)
{
    // Names in use are compared without regard to case, refused ones exactly.
    return !name.trimmed().isEmpty() && !names.contains(name, Qt::CaseInsensitive) && !refused.contains(name);
}

void TFakeTableLibrary::AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                                  bool bUserObject)
{
    calls << QStringLiteral("AddObject %1").arg(name);
    objects.append(obj);
    names.append(name);
    obj->SetEName(name);
    obj->SetEDescription(desc);
    obj->SetECategory(category);
    obj->SetUserObject(bUserObject);
}

void TFakeTableLibrary::SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                                    const QString& category, bool bUserObject)
{
    calls << QStringLiteral("SubstObject %1").arg(name);
    const int i = static_cast<int>(objects.indexOf(substobj));
    // For an unknown object only the call is logged: obj is not taken over and substobj is not
    // deleted.
    if (i < 0)
        return;
    // The new object is in the list before the removal is announced, so a listener that asks
    // Contains finds it and no longer the old one.
    objects[i] = obj;
    obj->SetEName(name);
    obj->SetEDescription(desc);
    obj->SetECategory(category);
    obj->SetUserObject(bUserObject);
    // As the real library: the replaced object is announced and freed here.
    Notifier()->AnnounceRemoval(substobj, obj);
    // The old object must live through the announcement and the release of its holders, hence the
    // delete comes last.
    substobj->ReleaseHolders();
    delete substobj;
}

void TFakeTableLibrary::RenameObject(TOV_Object* obj, const QString& newname)
{
    const int i = static_cast<int>(objects.indexOf(obj));
    // Changes the list entry only, not the object's own name; an unknown object is ignored.
    if (i >= 0)
        names[i] = newname;
}

TGenericDataSet* TFakeEvent::CreateGuestDataset(const QString& line)
{
    auto* ds = new TWrappedDataSet("guest-data");
    // A null line skips the fields altogether, while an empty one that is not null still sets
    // them.
    if (!line.isNull())
        ds->SetDataSet(QStringLiteral("FIRSTNAME,SURNAME,SYMNAME,CITY,COUNTRY,PHONE,EMAIL"), line);
    return ds;
}

TGenericDataSet* TFakeEvent::CreateGroupDataset() { return new TWrappedDataSet("guestgroup-data"); }
