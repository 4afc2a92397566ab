// The object library: reading the library files, names, user objects and
// thumbnails.

#include "rooms/tablelibrary.h"

#include "foundation/imagelist_named.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/txtutils.h"
#include "foundation/xmlerrortext.h"
#include "platform/atomicfile.h"
#include "platform/colour.h"
#include "platform/xmlreader.h"
#include "rooms/dancefloor.h"
#include "rooms/graphics.h"
#include "rooms/objectgroup.h"
#include "rooms/roomxml.h"
#include "rooms/roomxmlreader.h"
#include "rooms/segment.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "rooms/userobjects.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// Library files larger than this are refused unread.
constexpr qint64 MaxLibraryFileSize = 64LL * 1024 * 1024;
// What one library file may build: objects, seats and table parts (tiles,
// shapes) together. The shipped library builds a few thousand.
constexpr qint64 MaxLibraryParts = 50000;
// The counts a factory element may ask for (seats, cells, rows), and its
// lengths in room units (diameters, gaps).
constexpr int MaxFactoryCount = 1000;
constexpr int MaxFactoryLength = 100000;

// Key form of the thumbnail maps. Inserts and lookups both go through it, so "Round" and "ROUND"
// reach the same list; a lookup with the raw text could miss.
QString fold(const QString& s) { return s.toCaseFolded(); }

// Elements whose class writes them: read whole by the room reader.
bool isClassElement(const QString& lname)
{
    // Lower case, as startElement lowers the name first. "dancefloor" is not listed because both
    // the factory and the class use that name; startElement tells the two apart by their
    // attributes.
    static const QStringList names = {"picture", "line", "rect",  "rrect",      "oval",
                                      "shape",   "text", "table", "tb-segment", "object-group"};
    return names.contains(lname);
}

// The table style of a factory element.
QString styleOf(const TXmlAttribs& a, const QString& def)
{
    const QString s = a.Value(QStringLiteral("segment-type"));
    return s.isEmpty() ? def : s;
}

int iv(const TXmlAttribs& a, const char* name, int def) { return a.IntValue(QString::fromLatin1(name), def); }
bool bv(const TXmlAttribs& a, const char* name) { return a.BoolValue(QString::fromLatin1(name)); }

// An object of a factory element, nullptr for any other element.
TOV_Object* createFactoryObject(const QString& lname, const TXmlAttribs& a)
{
    // Builds the object but neither names nor places it; startElement does that through place. The
    // lower-case element name picks the factory call, and a name that matches none yields nullptr,
    // so the element opens nothing.
    TOV_TableFactory& f = TableFactory();
    const QString style = styleOf(a, DefaultTableStyle);
    if (lname == u"rect-table" || lname == u"beertent-table" || lname == u"seminar-table") {
        const bool seminar = lname == u"seminar-table";
        const int lv = iv(a, "v-length", seminar ? 0 : 1);
        const int lh = iv(a, "h-length", seminar ? 2 : 1);
        // Seats follow the side lengths unless given. A rect-table with v-length 2 and h-length 3
        // gets 2 seats left and right and 3 at top and bottom; a seminar-table with no attributes
        // gets 0 at the sides and 2 at top and bottom.
        const int sl = iv(a, "seats-left", lv), st = iv(a, "seats-top", lh);
        const int sr = iv(a, "seats-right", lv), sb = iv(a, "seats-bottom", lh);
        const int rot = iv(a, "rotate", 0), mir = iv(a, "mirror", 0);
        const bool round = bv(a, "round-seats");
        // The three calls take their arguments in different orders: the rectangle wants the
        // vertical length first and seats from the left, the seminar table the horizontal length
        // first and seats from the top. They are all ints, so a swap would compile unnoticed.
        if (lname == u"rect-table")
            return f.CreateRectTable(lv, lh, sl, st, sr, sb, style, rot, mir, round);
        if (lname == u"beertent-table")
            return f.CreateBeerTentTable(lh, st, sb, style, rot, mir, round);
        return f.CreateSeminarTable(lh, lv, st, sl, sb, sr, style, rot, mir, round);
    }
    if (lname == u"lshape-table")
        return f.CreateLTable(iv(a, "seats-top", 1), iv(a, "seats-left", 1), iv(a, "seats-bottom", 1),
                              iv(a, "seats-right", 1), style, iv(a, "rotate", 0), iv(a, "mirror", 0),
                              bv(a, "round-seats"));
    if (lname == u"ushape-table")
        return f.CreateUTable(iv(a, "seats-top", 1), iv(a, "seats-left", 1), iv(a, "seats-bottom", 1),
                              iv(a, "t-width", 1), style, bv(a, "no-end-seats"), bv(a, "no-inner-seats"),
                              iv(a, "rotate", 0), iv(a, "mirror", 0), bv(a, "round-seats"));
    if (lname == u"round-table")
        return f.CreateRoundTable(iv(a, "seats", 4), iv(a, "diameter", 0), style, bv(a, "round-seats"));
    if (lname == u"oval-table")
        return f.CreateEllipticTable(iv(a, "seats", 4), iv(a, "h-diameter", 0), iv(a, "v-diameter", 0), style,
                                     bv(a, "round-seats"));
    if (lname == u"seat-row")
        return f.CreateSeatRow(iv(a, "h-length", 1), iv(a, "v-length", 1), iv(a, "h-spacing", 0), iv(a, "v-spacing", 0),
                               style, iv(a, "rotate", 0), iv(a, "mirror", 0), bv(a, "round-seats"));
    // The floor falls back to its own style, not to DefaultTableStyle, so the style worked out
    // above is not used here.
    if (lname == u"dancefloor")
        return f.CreateDancefloor(iv(a, "h-length", 1), iv(a, "v-length", 1), styleOf(a, QStringLiteral("rcdfloor")),
                                  iv(a, "rotate", 0), iv(a, "mirror", 0));
    if (lname == u"graphics")
        return TOV_ImageObject::Create(0, 0, iv(a, "width", 0), iv(a, "height", 0),
                                       a.Value(QStringLiteral("filename")));
    return nullptr;
}

// Objects, seats and table parts of a built object and its children.
qint64 partsOf(const TOV_Object* obj)
{
    // Starts at 1 for the object itself, then adds its segments and, recursively, its children. A
    // table of 6 segments with 4 plain, childless children counts 1 + 6 + 4 = 11.
    qint64 parts = 1;
    if (const auto* t = dynamic_cast<const TOV_Table*>(obj))
        parts += t->SegmentCount();
    else if (const auto* f = dynamic_cast<const TOV_Dancefloor*>(obj))
        parts += f->SegmentCount();
    for (int i = 0; i < obj->ChildCount(); ++i)
        parts += partsOf(obj->ChildAt(i));
    return parts;
}

// The counts and lengths a factory element names, and at most how many
// parts the factory builds from them; nothing for any other element.
struct FactoryRequest {
    // Held to MaxFactoryCount, and for tables also summed by factoryParts.
    QStringList counts;
    // Held to MaxFactoryLength; they do not enter the estimate of parts.
    QStringList lengths;
};

const FactoryRequest* factoryRequest(const QString& lname)
{
    static const QStringList sides = {"v-length", "h-length", "seats-left", "seats-top", "seats-right", "seats-bottom"};
    // The names have to match those createFactoryObject reads: checkRequest tests only what is
    // listed here, so a new count or length attribute must be added in both places.
    static const std::map<QString, FactoryRequest> requests = {
        {"rect-table", {sides, {}}},
        {"beertent-table", {sides, {}}},
        {"seminar-table", {sides, {}}},
        {"lshape-table", {{"seats-top", "seats-left", "seats-bottom", "seats-right"}, {}}},
        {"ushape-table", {{"seats-top", "seats-left", "seats-bottom", "t-width"}, {}}},
        {"round-table", {{"seats"}, {"diameter"}}},
        {"oval-table", {{"seats"}, {"h-diameter", "v-diameter"}}},
        {"seat-row", {{"h-length", "v-length"}, {"h-spacing", "v-spacing"}}},
        {"dancefloor", {{"h-length", "v-length"}, {}}},
        {"graphics", {{}, {"width", "height"}}},
    };
    const auto it = requests.find(lname);
    // The pointer leads into the static map, so it stays valid after the call and the caller does
    // not free it.
    return it == requests.end() ? nullptr : &it->second;
}

// An upper bound of the parts the factory builds for the element, whose
// counts are already within MaxFactoryCount.
qint64 factoryParts(const QString& lname, const TXmlAttribs& a, const FactoryRequest& request)
{
    // A negative count is taken as 0, so it cannot lower the sum and hide a large one. The 64-bit
    // type leaves room for the products below.
    const auto count = [&](const QString& n) { return std::max<qint64>(0, a.IntValue(n, 1)); };
    // A grid is charged two parts per cell plus one for the object: 10 by 8 gives 2 * 10 * 8 + 1 =
    // 161.
    if (lname == u"seat-row" || lname == u"dancefloor")
        return 2 * count(QStringLiteral("h-length")) * count(QStringLiteral("v-length")) + 1;
    if (lname == u"graphics")
        return 1;
    // Tables laid round their outline: a tile per cell and a seat with its
    // tile per seat, a few corners and fills.
    qint64 sum = 0;
    for (const QString& n : request.counts)
        sum += count(n);
    // For a rect-table with v-length 2, h-length 3 and no seat attributes, the four missing counts
    // enter as 1 each: the sum is 9 and the bound 12 * 9 + 16 = 124.
    return 12 * sum + 16;
}

// The event-style reader of one library file. Every element records
// whether it opened an object, so an element inside an object (metadata,
// labels, anything unknown) never closes that object early.
class TLibraryParser : public ov::XmlHandler {
public:
    TLibraryParser(TTableLibrary& library, ov::XmlReader& reader, bool bUserObjects, const QString& fileName)
        : library_(library), reader_(reader), user_(bUserObjects), fileName_(fileName)
    {
    }

    // Attributes arrive ahead of the startElement they belong to, so they are gathered here until
    // that call takes them.
    void attribute(const QString& name, const QString& value) override { attribs_.Add(name, value); }

    // An element goes one of three ways: inside a captured element it is only counted; a class
    // element starts a capture that endElement turns into an object; otherwise it is built or
    // applied at once. Each way appends exactly one entry to frames_, which endElement takes off
    // again.
    void startElement(const QString& name) override
    {
        // Copied and cleared before any early return, or the next element would inherit these
        // attributes.
        TXmlAttribs a = attribs_;
        attribs_.Clear();
        if (captureDepth_ > 0) {
            // An element inside a whole object makes a part of it at most.
            spend(1);
            ++captureDepth_;
            frames_.append(false);
            return;
        }
        // Element names match in any letter case.
        const QString lname = name.toLower();
        // A dance floor the class wrote (a saved user object) carries its
        // layout; the factory's element only its tile counts.
        const bool writtenFloor = lname == u"dancefloor" &&
            (a.Has(QStringLiteral("creation-params")) || a.Has(QStringLiteral("width")));
        if (isClassElement(lname) || writtenFloor) {
            spend(1);
            captureDepth_ = 1;
            // The offset has to be taken now, while the reader is still at this start tag;
            // endElement cuts the source text from here.
            captureStart_ = reader_.startTagOffset();
            // endElement gets no attributes, yet needs the id, description and category to place
            // the object.
            captureAttribs_ = a;
            frames_.append(false);
            return;
        }
        // Runs before createFactoryObject, so an oversized request is refused before memory is
        // spent on it. It also charges one part for the element, which is why the charge after
        // building is partsOf(obj) - 1.
        if (const FactoryRequest* request = factoryRequest(lname))
            checkRequest(lname, a, *request);
        bool opened = false;
        if (lname == u"table-segment") {
            spend(1);
            // A segment needs an open table or dance floor to go into. Elsewhere it is skipped
            // without an error, though its part has been charged.
            if (open_ && (dynamic_cast<TOV_Table*>(open_) || dynamic_cast<IDancefloor*>(open_)))
                if (const TRoomElementHandler* h = FindRoomElement(lname); h && h->start)
                    h->start(open_, a);
        } else if (lname == u"seat") {
            // Two parts, the seat and its tile, are charged even if no table is open and the seat
            // is dropped.
            spend(2);
            if (open_ && dynamic_cast<TOV_Table*>(open_))
                if (const TRoomElementHandler* h = FindRoomElement(lname); h && h->start)
                    h->start(open_, a);
        } else if (TOV_Object* obj = createFactoryObject(lname, a)) {
            // Counted by what was built: the element's bound was checked.
            spend(partsOf(obj) - 1);
            const QString hint = a.Value(QStringLiteral("hint"));
            if (!hint.isEmpty())
                obj->SetEHint(UnescapeText(hint));
            // place makes the object the open one, so the elements up to its end tag go into it.
            // The true entry in frames_ lets that end tag close it.
            place(obj, a, a.Value(QStringLiteral("id")));
            opened = true;
        }
        frames_.append(opened);
    }

    void endElement(const QString&) override
    {
        const bool opened = frames_.isEmpty() ? false : frames_.takeLast();
        if (captureDepth_ > 0) {
            // Only the end tag matching the captured start tag brings the depth to 0. For a table
            // holding one seat it runs 1, 2, 1, 0, and the object is built at the last step.
            if (--captureDepth_ > 0)
                return;
            // The source text from the start tag through the end tag just read, so the room reader
            // sees the element whole, nested elements included.
            const QString text = reader_.sourceText(captureStart_, reader_.tokenEndOffset());
            TOV_Object* obj = TableFactory().CreateFromXML(text.toUtf8());
            // When the text gives no object, nothing is placed and reading goes on with the next
            // element.
            if (obj) {
                QString id = captureAttribs_.Value(QStringLiteral("id"));
                if (id.isEmpty())
                    id = captureAttribs_.Value(QStringLiteral("name"));
                // Adds the object to the open one, or to the library if none is open. As place
                // also makes it the open object, the step after this returns to its parent;
                // otherwise the next sibling would become its child.
                place(obj, captureAttribs_, id);
                // A whole element closes itself.
                if (open_ == obj)
                    open_ = obj->EParent();
            }
            return;
        }
        // Segments, seats and unknown elements recorded false, so their end tags leave open_ as it
        // is.
        if (!opened || !open_)
            return;
        // Done at the end tag, when the children read from the file are in the group. RenumSeats
        // takes the counter by reference, starting at 0.
        if (auto* g = dynamic_cast<TOV_ObjectGroup*>(open_)) {
            int counter = 0;
            g->RenumSeats(counter);
        }
        // Back to the enclosing object. Without a parent open_ becomes null, and the next object
        // goes to the library itself.
        open_ = open_->EParent();
    }

private:
    // The file is refused where it would build more than the library takes.
    [[noreturn]] void refuse(const QString& reason)
    {
        // Uses the reader's current position and the same text builder as a parse error, so both
        // kinds of message name file and place alike.
        ov::XmlError where;
        where.line = reader_.lineNumber();
        where.column = reader_.columnNumber();
        where.message = reason;
        throw EOvError(XmlFileErrorText(fileName_, where));
    }

    void spend(qint64 parts)
    {
        // Added first, then compared: a total of exactly 50000 passes, 50001 is refused. The
        // exception leaves through reader.parse, and ReadTablesXML then drops what the file had
        // added.
        parts_ += parts;
        if (parts_ > MaxLibraryParts)
            refuse(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OBJECTS_FILE_TOO_LARGE"),
                                    QStringLiteral("the file builds more than %d seats and table parts"),
                                    {static_cast<long long>(MaxLibraryParts)}));
    }

    // Refuses counts and lengths beyond the factory's bounds, and an element
    // whose parts would not fit the file's budget, before anything is built.
    void checkRequest(const QString& lname, const TXmlAttribs& a, const FactoryRequest& request)
    {
        const auto check = [&](const QStringList& names, int bound) {
            for (const QString& n : names) {
                // Widened before abs, because the smallest int has no positive int counterpart. A
                // value of -2000 is thus refused like 2000.
                const qint64 v = std::abs(static_cast<qint64>(a.IntValue(n, 0)));
                if (v > bound)
                    refuse(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OBJECTS_COUNT_TOO_LARGE"),
                                            QStringLiteral("%s asks for %d; at most %d are built"),
                                            {n, static_cast<long long>(v), bound}));
            }
        };
        // The counts must be checked before factoryParts multiplies them: at 1000 by 1000 a grid
        // gives at most 2,000,001.
        check(request.counts, MaxFactoryCount);
        check(request.lengths, MaxFactoryLength);
        // The bound is only compared with what is left of the budget, not charged if it fits; the
        // parts really built are charged afterwards. A dance floor of 150 by 150 has the bound
        // 45001 and fits an unused budget, while 160 by 160 gives 51201 and makes spend throw.
        const qint64 bound = factoryParts(lname, a, request);
        if (parts_ + bound > MaxLibraryParts)
            spend(bound);
        // The element itself.
        spend(1);
    }

    void place(TOV_Object* obj, const TXmlAttribs& a, const QString& id)
    {
        // Inside another object only the object itself is attached; id, description and category
        // count just for one at the top level, which gets a library entry.
        if (open_) {
            open_->AddChild(obj);
        } else {
            library_.AddObject(obj, id, a.Value(QStringLiteral("description")), a.Value(QStringLiteral("category")),
                               user_);
        }
        open_ = obj;
    }

    TTableLibrary& library_;
    ov::XmlReader& reader_;
    bool user_;
    QString fileName_;
    // Running total for one file. ReadTablesXML makes a new parser per call, so each file starts
    // with the full budget.
    qint64 parts_ = 0;
    TXmlAttribs attribs_;
    TXmlAttribs captureAttribs_;
    // The innermost object still open, or null at the top level. The parser does not delete it.
    TOV_Object* open_ = nullptr;
    // One entry per element now open: true if it opened an object that its end tag must close.
    QList<bool> frames_;
    // 0 outside a capture; otherwise the number of open elements counted from the captured one,
    // itself included.
    int captureDepth_ = 0;
    qint64 captureStart_ = 0;
};

} // namespace

QStringList SplitCategories(const QString& categories)
{
    // Empty items go and the rest is trimmed, with letter case and order kept: " Round, ,Bar "
    // gives "Round" and "Bar".
    QStringList out;
    for (const QString& c : categories.split(u','))
        if (!c.trimmed().isEmpty())
            out.append(c.trimmed());
    return out;
}

// ---------------------------------------------------------------------------

TTableLibrary::TTableLibrary()
{
    Fso_Img30 = PictureFromFile(DataFolderPath(QStringLiteral("size_overlay_30.png"), QStringLiteral("system")));
    Fso_Img80 = PictureFromFile(DataFolderPath(QStringLiteral("size_overlay_80.png"), QStringLiteral("system")));
}

TTableLibrary::~TTableLibrary()
{
    // Deletes the objects directly, without the removal notice and handle release that freeObject
    // does.
    for (const Entry& e : FObjectList)
        delete e.obj;
}

void TTableLibrary::ReadTablesXML(const QString& filename, bool bUserObject)
{
    QFile f(filename);
    // A folder of that name is passed over silently too, as isFile is false for it.
    if (!QFileInfo(filename).isFile())
        return;
    // Tested before readAll would bring the whole file into memory.
    if (f.size() > MaxLibraryFileSize)
        throw EOvError(filename + QStringLiteral(": the object library is too large"));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(filename + QStringLiteral(": ") + f.errorString());
    const QByteArray data = f.readAll();
    // A refused file adds nothing: the objects it made so far go again, so
    // that saving the user objects never writes back half a file.
    const qsizetype before = FObjectList.size();
    // Relies on AddObject appending: entries from index before onwards came from this file. With
    // 120 objects before and 35 read, the last 35 are deleted and the 120 stay.
    const auto dropRead = [&] {
        while (FObjectList.size() > before)
            delete FObjectList.takeLast().obj;
    };
    ov::XmlReader reader;
    TLibraryParser parser(*this, reader, bUserObject, filename);
    // Failures come in two ways, a false result from parse and an exception thrown by the parser's
    // handlers. Both end in the catch, so the cleanup is the same.
    try {
        if (!reader.parse(data, parser))
            throw EOvError(XmlFileErrorText(filename, reader.firstError()));
    } catch (...) {
        dropRead();
        // Only a user file is remembered, since that is the one saved over later. The path is
        // absolute so that SaveUserObjects recognises the file however its name is written.
        if (bUserObject)
            FRefusedUserFile = QFileInfo(filename).absoluteFilePath();
        throw;
    }
}

TOV_Object* TTableLibrary::ObjectAt(int index) const
{
    return index >= 0 && index < FObjectList.size() ? FObjectList.at(index).obj : nullptr;
}

TOV_Object* TTableLibrary::FindObject(const QString& name) const
{
    for (const Entry& e : FObjectList)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.obj;
    return nullptr;
}

int TTableLibrary::IndexOf(const TOV_Object* obj) const
{
    for (int i = 0; i < FObjectList.size(); ++i)
        if (FObjectList.at(i).obj == obj)
            return i;
    return -1;
}

bool TTableLibrary::Contains(TOV_Object* obj) { return obj && IndexOf(obj) >= 0; }

// ---------------------------------------------------------------------------
// Names

QString TTableLibrary::getUniqueName(const QString& name)
{
    // A free name comes back unchanged. Otherwise the number rises until a name is free: with
    // "Bar" and "Copy 1 of Bar" taken the result is "Copy 2 of Bar". The localized mask must
    // contain the number, or the candidates would not differ.
    if (!FindObject(name))
        return name;
    for (int i = 1;; ++i) {
        const QString candidate = LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("OBJ_NAME_MASK"),
                                                   QStringLiteral("Copy %d of %s"), {i, name});
        if (!FindObject(candidate))
            return candidate;
    }
}

bool TTableLibrary::IsValidName(const QString& name) { return !name.trimmed().isEmpty() && !FindObject(name); }

// ---------------------------------------------------------------------------
// Adding, replacing, renaming

void TTableLibrary::AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                              bool bUserObject)
{
    // The name is not tested for being unique; callers get a free one from getUniqueName or test
    // it with IsValidName. It is stored both in the entry, which FindObject searches, and in the
    // object. The modified flag is not touched.
    if (!obj)
        return;
    FObjectList.append(Entry{name, obj});
    obj->SetEName(name);
    obj->SetEDescription(desc);
    obj->SetECategory(category);
    obj->SetUserObject(bUserObject);
}

void TTableLibrary::SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                                const QString& category, bool bUserObject)
{
    if (!obj)
        return;
    const int i = IndexOf(substobj);
    // If substobj is not in the library nothing happens, and obj is not taken over.
    if (i < 0)
        return;
    // The new object takes the old one's slot, so the order of the library stays the same.
    FObjectList[i].obj = obj;
    obj->SetEName(name);
    obj->SetEDescription(desc);
    obj->SetECategory(category);
    obj->SetUserObject(bUserObject);
    // Must come before freeObject, as the categories are read from the old object. The old picture
    // has to go because AddObjectThumbnail skips a name the list already holds.
    for (const QString& c : SplitCategories(substobj->ECategory()))
        RemoveThumbnails(c, name);
    freeObject(substobj, obj);
}

// Both callers have already taken obj out of FObjectList, so a search of the library during the
// announcement no longer finds it. The pointer is dead on return.
void TTableLibrary::freeObject(TOV_Object* obj, TOV_Object* replacement)
{
    // The windows let go of it (or take up the replacement) while it is
    // whole; no handle outlives it.
    Notifier()->AnnounceRemoval(obj, replacement);
    obj->ReleaseHolders();
    delete obj;
}

void TTableLibrary::RenameObject(TOV_Object* obj, const QString& newname)
{
    // Changes the entry's name only. The object's own name, the modified flag and the thumbnails
    // are left to the caller.
    const int i = IndexOf(obj);
    if (i >= 0)
        FObjectList[i].name = newname;
}

// The leading :: selects the free function; the plain name would find this member instead.
bool TTableLibrary::RenameUserObject(TOV_Object* selobj) { return ::RenameUserObject(*this, selobj); }

void TTableLibrary::ModifyUserObject(TOV_Object* selobj)
{
    if (!selobj)
        return;
    // The dialog works on copies, so cancelling leaves the object untouched.
    const QString oldname = selobj->EName();
    QString name = oldname, desc = selobj->EDescription(), hint = selobj->GetHintText();
    for (;;) {
        if (!ShowQueryDialog3(QStringLiteral("SAVE_OBJECT"), name, desc, nullptr, hint))
            return;
        // The unchanged name is let through first, because IsValidName would reject it: the object
        // itself already holds it. Any other unusable name brings the dialog up again with the
        // texts as entered.
        if (name == oldname || IsValidName(name))
            break;
    }
    const int i = IndexOf(selobj);
    if (i < 0)
        return;
    selobj->SetEName(name);
    selobj->SetEDescription(desc);
    selobj->SetEHint(hint);
    // Kept equal to the object's own name, as lookups by name read the entry.
    FObjectList[i].name = name;
    FUserObjectsModified = true;
    if (name != oldname)
        RenameThumbnails(selobj->ECategory(), oldname, name);
}

void TTableLibrary::DeleteUserObject(TOV_Object* selobj)
{
    const int i = IndexOf(selobj);
    if (i < 0)
        return;
    // A copy, since removeAt destroys the entry while the name is still needed for the thumbnails.
    const QString name = FObjectList.at(i).name;
    FObjectList.removeAt(i);
    FUserObjectsModified = true;
    // The categories come from the object, so this has to precede freeObject.
    for (const QString& c : SplitCategories(selobj->ECategory()))
        RemoveThumbnails(c, name);
    freeObject(selobj, nullptr);
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// "The file F cannot be written: REASON" in the user's language; the
// writer's own text starts with the file name, which is said once.
QString WriteErrorText(const QString& filename, const QString& error)
{
    // With the file "a.xml", "a.xml: disk full" is cut to "disk full"; a text without that prefix
    // is used whole.
    const QString prefix = filename + QStringLiteral(": ");
    const QString reason = error.startsWith(prefix) ? error.mid(prefix.size()) : error;
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_WRITE_ERROR"),
                            QStringLiteral("The file %s cannot be written: %s"), {filename, reason});
}

} // namespace

void TTableLibrary::SaveUserObjects(const QString& filename)
{
    if (!FUserObjectsModified)
        return;
    // A user file that was refused when read holds objects the library does
    // not have: the first save over it keeps it beside as a backup.
    const bool overRefused = !FRefusedUserFile.isEmpty() && QFileInfo(filename).absoluteFilePath() == FRefusedUserFile;
    // The text is built in memory first, so an exception while an object writes itself comes
    // before the target file is involved.
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    WriteXmlLine(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteXmlLine(text, "<OV_OBJECTS>");
    for (const Entry& e : FObjectList)
        if (e.obj->IsUserObject())
            e.obj->WriteXML(text);
    WriteXmlLine(text, "</OV_OBJECTS>");
    // The old file stays when the new one cannot be written (a full disk);
    // the message names the file and the reason.
    ov::AtomicFileWriter w(filename,
                           overRefused ? ov::ReplaceExtension(filename, QStringLiteral(".xml.bak")) : QString());
    // The steps stop at the first failure. The exception leaves the modified flag and
    // FRefusedUserFile as they were, so a later save tries again and still makes the backup.
    if (!w.open() || !w.write(text.data()) || !w.commit())
        throw EInOutError(WriteErrorText(filename, w.errorString()));
    // Cleared only after the commit. Left set, the next save would put the newly written file in
    // place of the backup of the refused one.
    if (overRefused)
        FRefusedUserFile.clear();
    FUserObjectsModified = false;
}

// ---------------------------------------------------------------------------
// Thumbnails

TNamedImageList* TTableLibrary::Thumbnails(ThumbnailLists& lists, const QString& category, int)
{
    auto it = lists.find(fold(category));
    // A miss in either size builds both, which is why the size argument is not needed. The search
    // is repeated because the old iterator still points to the end.
    if (it == lists.end()) {
        BuildCategoryThumbnails(category);
        it = lists.find(fold(category));
    }
    return it == lists.end() ? nullptr : it->second.get();
}

TNamedImageList* TTableLibrary::GetSmallThumbnails(const QString& category)
{
    return Thumbnails(FCategoryThumbNails_Small, category, 30);
}

TNamedImageList* TTableLibrary::GetLargeThumbnails(const QString& category)
{
    return Thumbnails(FCategoryThumbNails_Large, category, 80);
}

void TTableLibrary::BuildCategoryThumbnails(const QString& category)
{
    Notifier()->AnnounceReadStart(ObjectCount(), category);
    auto small = std::make_unique<TNamedImageList>(30, 30);
    RecreateImageList32(small.get());
    // Taken before the move, which leaves the unique_ptr empty. The list itself does not move, so
    // the pointer remains good.
    TNamedImageList* s = small.get();
    // Storing under an existing key frees the previous list, so pointers handed out for that
    // category earlier become invalid.
    FCategoryThumbNails_Small[fold(category)] = std::move(small);
    FillCategoryThumbnails(*s, category);
    auto large = std::make_unique<TNamedImageList>(80, 80);
    RecreateImageList32(large.get());
    TNamedImageList* l = large.get();
    FCategoryThumbNails_Large[fold(category)] = std::move(large);
    FillCategoryThumbnails(*l, category);
    Notifier()->AnnounceReadEnd();
}

void TTableLibrary::FillCategoryThumbnails(TNamedImageList& imagelist, const QString& category)
{
    // "ALL", in any letter case, takes every object whatever its categories. Otherwise a whole
    // item must match: "bar" does not find an object filed under "barstool".
    const bool all = category.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
    for (const Entry& e : FObjectList) {
        if (all || SplitCategories(e.obj->ECategory()).contains(category, Qt::CaseInsensitive))
            AddObjectThumbnail(imagelist, e.name, e.obj);
        // Counts each object passed, including those the category leaves out.
        Notifier()->AnnounceReadStep();
    }
}

void TTableLibrary::AddCategoryObjectThumbnail(const QString& category, const QString& name, TOV_Object* obj)
{
    for (const QString& c : SplitCategories(category)) {
        // Fetching the list may build it from the library. If obj is already an entry of that
        // category, the build has drawn it and the call below finds the name and returns.
        if (TNamedImageList* s = GetSmallThumbnails(c))
            AddObjectThumbnail(*s, name, obj);
        if (TNamedImageList* l = GetLargeThumbnails(c))
            AddObjectThumbnail(*l, name, obj);
    }
}

void TTableLibrary::CreateThumbnails(TNamedImageList& imagelist)
{
    for (const Entry& e : FObjectList)
        AddObjectThumbnail(imagelist, e.name, e.obj);
}

void TTableLibrary::AddObjectThumbnail(TNamedImageList& imagelist, const QString& name, TOV_Object* obj)
{
    // The first picture under a name stays. To redraw an object, its old picture has to be removed
    // first.
    if (!obj || imagelist.GetIndexByName(name) >= 0)
        return;
    // Overlays exist for the two library sizes only; a list of another width gets none.
    const QImage* overlay = imagelist.Width() == 30 ? &Fso_Img30 : imagelist.Width() == 80 ? &Fso_Img80 : nullptr;
    // At least 1, so the divisions below have no zero divisor and the image is not empty.
    const int w = std::max(1, obj->EWidth()), h = std::max(1, obj->EHeight());
    // Objects in the library stand at (0, 0); they are drawn at their own
    // place, a large one scaled down to at most kMaxThumbnailRender pixels
    // a side (the thumbnail is far smaller anyway).
    constexpr int kMaxThumbnailRender = 1024;
    // Capped at 1, so small objects are not enlarged. An object of 4096 by 1024 gets r = 0.25 and
    // is rendered at 1024 by 256.
    const double r = std::min(1.0, double(kMaxThumbnailRender) / std::max(w, h));
    QImage render(std::max(1, int(std::ceil(w * r))), std::max(1, int(std::ceil(h * r))),
                  QImage::Format_ARGB32_Premultiplied);
    render.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is used as a source below.
        QPainter p(&render);
        p.scale(r, r);
        obj->DrawGPObject(p, 0, 0, TViewOptions{}, vmGuestMode, dsThumbnailRender, nullptr);
    }
    obj->ReleaseImageCache();

    QImage bmp(imagelist.Width(), imagelist.Height(), QImage::Format_ARGB32);
    bmp.fill(Qt::black);
    {
        QPainter p(&bmp);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The rendering in the object's own units.
        const auto drawAt = [&](QPointF at) { p.drawImage(QRectF(at, QSizeF(w, h)), render); };
        // The longer side fills the thumbnail and the shorter is centred. At 80 pixels an object
        // of 199 by 99 gets s = 80 / 200 = 0.4 and starts 50 units, or 20 pixels, from the top.
        // The + 1 keeps a narrow margin at the far edge.
        if (w > h) {
            const double s = double(imagelist.Width()) / (w + 1);
            p.scale(s, s);
            drawAt(QPointF(0, (w - h) / 2.0));
        } else {
            // Squares come here as well, with an offset of 0.
            const double s = double(imagelist.Height()) / (h + 1);
            p.scale(s, s);
            drawAt(QPointF((h - w) / 2.0, 0));
        }
        // The overlay is drawn in thumbnail pixels, so the object's scale must be taken off first.
        p.resetTransform();
        if (obj->CanResize() && overlay && !overlay->isNull())
            p.drawImage(QPoint(0, 0), *overlay);
    }
    imagelist.AddImage(name, bmp, ov::TColor(0));
}

void TTableLibrary::RemoveThumbnails(const QString& category, const QString& name)
{
    // Takes a single category, so callers split the text first. Using find means a category not
    // yet shown is not built just to remove from it. The lists are reached by pointer, as maps of
    // unique_ptr cannot be copied.
    for (ThumbnailLists* lists : {&FCategoryThumbNails_Small, &FCategoryThumbNails_Large}) {
        auto it = lists->find(fold(category));
        if (it != lists->end())
            it->second->RemoveImage(name);
    }
}

void TTableLibrary::RenameThumbnails(const QString& category, const QString& oldname, const QString& newname)
{
    // Unlike RemoveThumbnails this splits the category text itself. The picture is kept and only
    // its name changes, so nothing is redrawn.
    for (const QString& c : SplitCategories(category))
        for (ThumbnailLists* lists : {&FCategoryThumbNails_Small, &FCategoryThumbNails_Large}) {
            auto it = lists->find(fold(c));
            if (it != lists->end())
                it->second->RenameImage(oldname, newname);
        }
}
