/*
 * Holds card formats and layouts in memory and carries them to and from XML cards files.
 * TCardStore owns both lists: ScanForCards reads the program's folder and then the user's, and
 * TCardParser builds the entries of a file in separate lists that join the store only if the whole
 * text is accepted. Layouts point at formats without owning them, so a format has to be read
 * before a layout that names it, and removing one first turns the layouts to another. Saving
 * writes the entries of one origin, and the user's file is protected if it could be neither read
 * nor moved aside.
 */
#include "cards/cardlayouts.h"

#include "cards/cardtext.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/xmlerrortext.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Formats

TOV_CardFormat::TOV_CardFormat() : FFormatDataset(std::make_unique<TGenericDataSet>()) {}

TOV_CardFormat::~TOV_CardFormat() = default;

namespace {

bool BoolAttribute(const QString& text)
{
    // " TRUE ", "1" and "-1" are true; "0", "yes" and an empty text are false.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n != 0;
}

} // namespace

void TOV_CardFormat::setAttributes(const TXmlAttribs& xmlattribs)
{
    FName = xmlattribs.Value(QStringLiteral("name"));
    FDefault = BoolAttribute(xmlattribs.Value(QStringLiteral("default")));
}

QString TOV_CardFormat::GetField(const QString& fieldname) const { return FFormatDataset->GetField(fieldname); }

int TOV_CardFormat::GetFieldNumeric(const QString& fieldname) const { return StrToIntZero(GetField(fieldname)); }

float TOV_CardFormat::GetFieldLength(const QString& fieldname) const
{
    return CardLengthToMillimetres(GetField(fieldname));
}

void TOV_CardFormat::WriteXML(QIODevice& f) const
{
    // A program format writes nothing, even when the list is asked for the program's formats.
    if (!FUserDef)
        return;
    QByteArray tag = "<card-format name=\"" + XmlEscapeUtf8(FName) + '"';
    // The attribute is left out when false, which reads back as false.
    if (FDefault)
        tag += " default=\"true\"";
    WriteCardLine(f, tag + '>');
    for (int i = 0; i < FFormatDataset->Count(); ++i) {
        const QString& name = FFormatDataset->NameAt(i);
        // Names no element could carry stay out of the file.
        if (name.startsWith(u'_') || !IsPlainXmlName(name))
            continue;
        // The field's name becomes the element's name, and the parser takes it back as the key of
        // the value.
        const QByteArray n = name.toUtf8();
        WriteCardLine(f, '<' + n + '>' + XmlEscapeUtf8(FFormatDataset->ValueAt(i)) + "</" + n + '>');
    }
    WriteCardLine(f, "</card-format>");
}

int TOV_CardFormats::IndexOf(const TOV_CardFormat* format) const
{
    // Compares addresses, not names, so two formats of the same name stay distinct. A null or
    // foreign pointer gives -1.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == format)
            return static_cast<int>(i);
    return -1;
}

TOV_CardFormat* TOV_CardFormats::Add()
{
    // Each format has its own allocation, so pointers held by layouts stay valid while the vector
    // grows.
    FItems.push_back(std::make_unique<TOV_CardFormat>());
    return FItems.back().get();
}

std::unique_ptr<TOV_CardFormat> TOV_CardFormats::Take(TOV_CardFormat* format)
{
    const int i = IndexOf(format);
    if (i < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the format. The caller owns the
    // result; a format not in the list gives null.
    std::unique_ptr<TOV_CardFormat> taken = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return taken;
}

TOV_CardFormat* TOV_CardFormats::FindItemByName(const QString& name) const
{
    // Files are appended without a check for equal names, so duplicates can occur. The first in
    // the list wins, which favours what was read earlier.
    for (const auto& f : FItems)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TOV_CardFormat* TOV_CardFormats::GetDefault() const
{
    // Several formats may carry the flag; the first counts. Without one the result is null.
    for (const auto& f : FItems)
        if (f->IsDefault())
            return f.get();
    return nullptr;
}

QStringList TOV_CardFormats::Names() const
{
    QStringList names;
    for (const auto& f : FItems)
        names << f->Name();
    return names;
}

void TOV_CardFormats::WriteXML(QIODevice& f, bool bUserDef) const
{
    // The enclosing element is written even when no format matches.
    WriteCardLine(f, "<card-formats>");
    for (const auto& format : FItems)
        if (format->EUserDef() == bUserDef)
            format->WriteXML(f);
    WriteCardLine(f, "</card-formats>");
}

// ---------------------------------------------------------------------------
// Layouts

TOV_CardLayout::TOV_CardLayout()
    : FCardCanvas(std::make_unique<TOV_CardCanvas>(TRectF{0, 0, 50, 80})), FHelpLines(std::make_unique<THelpLines>())
{
}

// Goes through ReplaceCanvas so that listeners and holders let go of the canvas before it is
// destroyed.
TOV_CardLayout::~TOV_CardLayout() { ReplaceCanvas(nullptr); }

void TOV_CardLayout::ReplaceCanvas(std::unique_ptr<TOV_CardCanvas> canvas)
{
    if (FCardCanvas) {
        // Listeners are told while the canvas is still whole, then its holders are released, and
        // only the assignment below destroys it. In another order they would be left with a
        // dangling pointer.
        emit FCardCanvas->Notifier()->objectAboutToBeRemoved(FCardCanvas.get());
        FCardCanvas->ReleaseTreeHolders();
    }
    FCardCanvas = std::move(canvas);
}

// Without a format the card measures 50 by 80, the same as the canvas the constructor makes.
float TOV_CardLayout::CardWidth() const { return FCardFormat ? FCardFormat->CardWidth() : 50.0f; }

float TOV_CardLayout::CardHeight() const { return FCardFormat ? FCardFormat->CardHeight() : 80.0f; }

void TOV_CardLayout::SetCardFormat(TOV_CardFormat* format)
{
    // Set before the canvas is resized, because CardWidth and CardHeight read it. The format is
    // not owned, and null is allowed.
    FCardFormat = format;
    FCardCanvas->SetERect(TRectF{0, 0, CardWidth(), CardHeight()});
}

void TOV_CardLayout::SetCardLayout(const TOV_CardLayout* cardlayout)
{
    if (!cardlayout)
        return;
    // The old canvas is destroyed here, so pointers to it or its objects are void afterwards. The
    // new one is a copy that belongs to this layout.
    ReplaceCanvas(std::unique_ptr<TOV_CardCanvas>(cardlayout->FCardCanvas->CopyCanvas()));
    // The format is shared, not copied. Name and default flag of this layout stay as they are.
    FCardFormat = cardlayout->FCardFormat;
    FHelpLines->Clear();
    for (int i = 0; i < cardlayout->FHelpLines->Count(); ++i) {
        const THelpLineItem* line = cardlayout->FHelpLines->Items(i);
        // Lines are made anew from their values, so the two layouts can be edited apart.
        FHelpLines->AddHelpLine(line->HelpLineType, line->Position);
    }
}

void TOV_CardLayout::setAttributes(const TXmlAttribs& xmlattribs,
                                   const std::function<TOV_CardFormat*(const QString&)>& format,
                                   TOV_CardFormat* defaultFormat)
{
    FName = xmlattribs.Value(QStringLiteral("name"));
    FDefault = BoolAttribute(xmlattribs.Value(QStringLiteral("default")));
    // A layout kept without a format is written without the attribute and
    // comes back without one.
    const QString name = xmlattribs.Value(QStringLiteral("format"));
    TOV_CardFormat* found = name.isEmpty() ? nullptr : format(name);
    // A known name gives its format and an unknown one the default, which may itself be null; an
    // absent name gives none. The canvas takes its size here, before the parser adds objects to
    // it.
    SetCardFormat(found ? found : name.isEmpty() ? nullptr : defaultFormat);
}

void TOV_CardLayout::WriteXML(QIODevice& f) const
{
    QByteArray tag = "<card-layout name=\"" + XmlEscapeUtf8(FName) + '"';
    // Only the format's name is stored, so the layout finds its format again by name when it is
    // read.
    if (FCardFormat)
        tag += " format=\"" + XmlEscapeUtf8(FCardFormat->Name()) + '"';
    WriteCardLine(f, tag + '>');
    FCardCanvas->WriteXML(f);
    FHelpLines->WriteXML(f);
    WriteCardLine(f, "</card-layout>");
}

int TOV_CardLayouts::IndexOf(const TOV_CardLayout* layout) const
{
    // Looks for this very object, whatever its name; -1 when it is not in the list.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == layout)
            return static_cast<int>(i);
    return -1;
}

TOV_CardLayout* TOV_CardLayouts::Add()
{
    // The layout stays at its address when the vector grows, so the pointer returned remains
    // usable until the layout is removed.
    FItems.push_back(std::make_unique<TOV_CardLayout>());
    return FItems.back().get();
}

std::unique_ptr<TOV_CardLayout> TOV_CardLayouts::Take(TOV_CardLayout* layout)
{
    const int i = IndexOf(layout);
    if (i < 0)
        return nullptr;
    // Ownership passes to the caller before the emptied slot is erased.
    std::unique_ptr<TOV_CardLayout> taken = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return taken;
}

TOV_CardLayout* TOV_CardLayouts::FindItemByName(const QString& name) const
{
    // The first match in reading order wins, regardless of case.
    for (const auto& l : FItems)
        if (l->Name().compare(name, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

TOV_CardLayout* TOV_CardLayouts::GetDefault() const
{
    for (const auto& l : FItems)
        if (l->IsDefault())
            return l.get();
    return nullptr;
}

QStringList TOV_CardLayouts::Names() const
{
    QStringList names;
    for (const auto& l : FItems)
        names << l->Name();
    return names;
}

void TOV_CardLayouts::WriteXML(QIODevice& f, bool bUserDef) const
{
    WriteCardLine(f, "<card-layouts>");
    for (const auto& layout : FItems)
        if (layout->EUserDef() == bUserDef)
            layout->WriteXML(f);
    WriteCardLine(f, "</card-layouts>");
}

// ---------------------------------------------------------------------------
// Reading

QString CardPromptText(const char* key, const char* def, std::initializer_list<ov::FormatArg> args)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QLatin1String(key), QLatin1String(def), args);
}

namespace {

// Lets element names match in any case.
bool Is(const QString& name, const char* what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }

// What refuses the text: the reason, where the reader stood.
struct TCardRefusal {
    // Thrown by the parser to stop the reader at once, and caught in RunCardParser, which adds the
    // position.
    QString reason;
};

// The kinds of elements whose place the reader checks.
enum class TCardElement : std::uint8_t { Other, Container, Format, Layout, Group, Text, Image };

// Builds objects while the reader runs. FOpen records the open elements, and the FCurrent pointers
// say where the next child, value or text belongs. It works in two ways: with lists it collects
// formats and layouts, with a parent alone it adds card objects below that parent. A rule broken
// in the text raises TCardRefusal from inside a callback.
class TCardParser : public ov::XmlHandler {
public:
    // Reading a cards file: formats and layouts go to the two lists.
    TCardParser(bool userDef, const TOV_CardFormats* known, std::vector<std::unique_ptr<TOV_CardFormat>>* formats,
                std::vector<std::unique_ptr<TOV_CardLayout>>* layouts)
        : FUserDef(userDef), FKnown(known), FFormats(formats), FLayouts(layouts)
    {
    }
    // Reading card objects below `parent`.
    explicit TCardParser(TOV_CardObject* parent) : FCurrentObject(parent) {}

    // Attributes arrive before the start of the element they belong to; they gather here until
    // startElement uses and clears them.
    void attribute(const QString& name, const QString& value) override { FTempAttributes.Add(name, value); }

    void startElement(const QString& name) override
    {
        // Text of an enclosing value is stored before a nested element starts: <a>x<b>y</b></a>
        // gives a the value x and b the value y. Text after the nested element finds no key and is
        // dropped.
        commitField();
        FCurrentDataSetKey.clear();
        const TCardElement kind = KindOf(name);
        // Checked before anything is built and before the element joins FOpen, so the stack holds
        // its ancestors alone.
        checkPlace(name, kind);
        switch (kind) {
        case TCardElement::Layout:
            // When only card objects are read there is no list. The element then adds nothing, and
            // the objects inside it go below the given parent.
            if (FLayouts) {
                spend(1);
                FLayouts->push_back(std::make_unique<TOV_CardLayout>());
                FCurrentCardLayout = FLayouts->back().get();
                FCurrentCardLayout->SetEUserDef(FUserDef);
                // Looks among formats read so far; one that follows later in the text is not
                // found, and the default takes its place.
                FCurrentCardLayout->setAttributes(
                    FTempAttributes, [this](const QString& n) { return FindFormat(n); }, DefaultFormat());
                // Card objects that follow become children of this layout's canvas.
                FCurrentObject = FCurrentCardLayout->CardCanvas();
            }
            break;
        case TCardElement::Format:
            if (FFormats) {
                spend(1);
                FFormats->push_back(std::make_unique<TOV_CardFormat>());
                FCurrentCardFormat = FFormats->back().get();
                FCurrentCardFormat->SetEUserDef(FUserDef);
                FCurrentCardFormat->setAttributes(FTempAttributes);
                // From now on unknown elements count as values of this format, until it ends.
                FCurrentDataSet = FCurrentCardFormat->Dataset();
            }
            break;
        case TCardElement::Group:
        case TCardElement::Text:
        case TCardElement::Image:
            spend(1);
            // The new object becomes the current one, so nested objects and text attach to it.
            // checkPlace has made sure that there is a parent.
            if (kind == TCardElement::Group)
                FCurrentObject = TOV_CardObjectGroup::CreateFromXML(FCurrentObject, FTempAttributes);
            else if (kind == TCardElement::Text)
                FCurrentObject = TOV_CardTextObject::CreateFromXML(FCurrentObject, FTempAttributes);
            else
                FCurrentObject = TOV_CardImageObject::CreateFromXML(FCurrentObject, FTempAttributes);
            FCurrentDataSet = nullptr;
            break;
        case TCardElement::Container: break;
        case TCardElement::Other:
            // A guide line outside a layout being built is passed over without an error.
            if (Is(name, "help-line")) {
                if (FCurrentCardLayout) {
                    spend(1);
                    FCurrentCardLayout->HelpLines()->AddHelpLineFromXML(FTempAttributes);
                }
            } else if (FCurrentDataSet) {
                // A value of the format.
                if (FCurrentDataSet->Count() >= kMaxCardFormatFields)
                    refuse(CardPromptText(
                        "CARDFORMAT_TOO_MANY_VALUES", "the card format %s has more than %d values",
                        {FCurrentCardFormat ? FCurrentCardFormat->Name() : QString(), kMaxCardFormatFields}));
                FCurrentDataSetKey = name;
            }
            break;
        }
        // Elements that were ignored are pushed as well; otherwise the matching end would pop the
        // wrong entry.
        FOpen.push_back({kind, name});
        FTempAttributes.Clear();
    }

    void characters(const QString& text) override
    {
        if (FCurrentDataSet && !FCurrentDataSetKey.isEmpty()) {
            // A value may arrive in pieces (between comments): it is read
            // whole, and stored once.
            FFieldText += text;
        } else if (auto* t = dynamic_cast<TOV_CardTextObject*>(FCurrentObject)) {
            // The cast gives null without a current object or with one of another kind, so text in
            // such places is dropped.
            t->AddText(text);
        }
    }

    void endElement(const QString& name) override
    {
        if (FOpen.empty())
            return;
        // The kind comes from the stack, so the end undoes exactly what the start set up.
        const TCardElement kind = FOpen.back().kind;
        FOpen.pop_back();
        switch (kind) {
        case TCardElement::Group:
        case TCardElement::Text:
        case TCardElement::Image:
            // Runs once the object's text and children are complete; then its parent takes over as
            // the target for what follows.
            FCurrentObject->UpdateObject();
            FCurrentObject = FCurrentObject->EParent();
            break;
        case TCardElement::Layout:
            FCurrentDataSet = nullptr;
            if (FCurrentCardLayout) {
                // A layout whose sheet could not be printed is refused now,
                // before a report tries.
                if (const QString why = FCurrentCardLayout->SheetRefusal(); !why.isEmpty())
                    refuse(why);
                // Cleared so that an object placed after the layout is refused as standing outside
                // one. When only objects are read, this block is skipped and the parent stays
                // current.
                FCurrentCardLayout = nullptr;
                FCurrentObject = nullptr;
            }
            break;
        case TCardElement::Format:
            // Has to come before the data set is let go, since commitField stores into it.
            commitField();
            FCurrentDataSet = nullptr;
            FCurrentCardFormat = nullptr;
            break;
        case TCardElement::Container: break;
        case TCardElement::Other:
            if (Is(name, "br"))
                characters(QStringLiteral("\n"));
            if (!Is(name, "help-line")) {
                commitField();
                FCurrentDataSetKey.clear();
            }
            break;
        }
    }

private:
    static TCardElement KindOf(const QString& name)
    {
        if (Is(name, "card-config") || Is(name, "card-layouts") || Is(name, "card-formats"))
            return TCardElement::Container;
        if (Is(name, "card-layout"))
            return TCardElement::Layout;
        if (Is(name, "card-format"))
            return TCardElement::Format;
        if (Is(name, "card-objgroup"))
            return TCardElement::Group;
        if (Is(name, "text-block"))
            return TCardElement::Text;
        if (Is(name, "image"))
            return TCardElement::Image;
        return TCardElement::Other;
    }

    // Layouts and formats stand beside each other, never in one another or
    // in a card object; card objects stand in a card or a group of one.
    void checkPlace(const QString& name, TCardElement kind)
    {
        const bool object = kind == TCardElement::Group || kind == TCardElement::Text || kind == TCardElement::Image;
        if (kind != TCardElement::Layout && kind != TCardElement::Format && !object)
            return;
        // Goes outward from the innermost element. A text-block in a group passes and stops at
        // that group; a card-format inside a card-layout is refused; unknown elements and
        // containers let the search go on.
        for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it) {
            const TCardElement around = it->kind;
            const bool misplaced = object
                ? around == TCardElement::Text || around == TCardElement::Image || around == TCardElement::Format
                : around != TCardElement::Container && around != TCardElement::Other;
            if (misplaced)
                refuse(CardPromptText("CARDFILE_MISPLACED", "the element %s cannot stand inside %s", {name, it->name}));
            if (around == TCardElement::Layout || around == TCardElement::Group)
                break; // the nearest card decides
        }
        // Reading a file, there is no current object outside a layout; reading objects alone, the
        // given parent is there from the start.
        if (object && !FCurrentObject)
            refuse(CardPromptText("CARDFILE_OUTSIDE_LAYOUT", "the element %s stands outside a card layout", {name}));
    }

    // Counts what the text builds against its bound.
    void spend(int parts)
    {
        // The sum runs over the whole text and is raised before the part is made, so the first
        // part beyond the bound is not built. Values of a format have a limit of their own.
        FParts += parts;
        if (FParts > kMaxCardFileParts)
            refuse(CardPromptText("CARDFILE_TOO_LARGE",
                                  "the text makes more than %d formats, layouts, card objects and guide lines",
                                  {kMaxCardFileParts}));
    }

    // The value read for the current field goes into the format.
    void commitField()
    {
        // An empty element stores nothing, so the field stays absent instead of becoming an empty
        // value.
        if (FCurrentDataSet && !FCurrentDataSetKey.isEmpty() && !FFieldText.isEmpty())
            FCurrentDataSet->SetField(FCurrentDataSetKey, FFieldText);
        // Cleared even if nothing was stored, so text cannot leak into the next value.
        FFieldText.clear();
    }

    [[noreturn]] void refuse(const QString& reason) { throw TCardRefusal{reason}; }

    // Formats of earlier files first, then those of this file.
    TOV_CardFormat* FindFormat(const QString& name) const
    {
        // If an earlier file and this one both have a "Poker", layouts here get the earlier one,
        // the same that a lookup in the store would find.
        if (FKnown)
            if (TOV_CardFormat* f = FKnown->FindItemByName(name))
                return f;
        if (FFormats)
            for (const auto& f : *FFormats)
                if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
                    return f.get();
        return nullptr;
    }

    TOV_CardFormat* DefaultFormat() const
    {
        // A default of an earlier file goes before one of this file.
        if (FKnown)
            if (TOV_CardFormat* f = FKnown->GetDefault())
                return f;
        if (FFormats)
            for (const auto& f : *FFormats)
                if (f->IsDefault())
                    return f.get();
        return nullptr;
    }

    struct TOpenElement {
        TCardElement kind;
        // Kept as written in the text, for the message about a misplaced element.
        QString name;
    };

    TXmlAttribs FTempAttributes;
    // Null outside a layout when a file is read; otherwise the object that takes the next child or
    // text.
    TOV_CardObject* FCurrentObject = nullptr;
    // Set while a format is open. With FCurrentDataSetKey filled, it decides that text is a value
    // and not card text.
    TGenericDataSet* FCurrentDataSet = nullptr;
    QString FCurrentDataSetKey;
    QString FFieldText;
    TOV_CardLayout* FCurrentCardLayout = nullptr;
    TOV_CardFormat* FCurrentCardFormat = nullptr;
    std::vector<TOpenElement> FOpen;
    int FParts = 0;
    bool FUserDef = false;
    const TOV_CardFormats* FKnown = nullptr;
    // Both lists belong to the caller and are null when only card objects are read.
    std::vector<std::unique_ptr<TOV_CardFormat>>* FFormats = nullptr;
    std::vector<std::unique_ptr<TOV_CardLayout>>* FLayouts = nullptr;
};

// Runs the parser over the text; false with the place and the reason.
bool RunCardParser(TCardParser& parser, const QByteArray& text, ov::XmlError* error)
{
    // Stands outside the try block so that its position can still be asked for after a refusal.
    ov::XmlReader reader;
    try {
        if (reader.parse(text, parser))
            return true;
        // Malformed XML is reported by the reader itself; a refusal below has to be given its
        // place by hand.
        if (error)
            *error = reader.firstError();
    } catch (const TCardRefusal& refusal) {
        if (error) {
            *error = ov::XmlError{};
            error->message = refusal.reason;
            error->line = reader.lineNumber();
            error->column = reader.columnNumber();
        }
    }
    return false;
}

} // namespace

bool ParseCardConfig(const QByteArray& text, bool bUserDef, const TOV_CardFormats& known,
                     std::vector<std::unique_ptr<TOV_CardFormat>>& formats,
                     std::vector<std::unique_ptr<TOV_CardLayout>>& layouts, ov::XmlError* error)
{
    // Declared before the layouts, so on a refusal the layouts are destroyed first, while the
    // formats they point at still exist. The caller's lists stay untouched.
    std::vector<std::unique_ptr<TOV_CardFormat>> newFormats;
    std::vector<std::unique_ptr<TOV_CardLayout>> newLayouts;
    TCardParser parser(bUserDef, &known, &newFormats, &newLayouts);
    if (!RunCardParser(parser, text, error))
        return false;
    for (auto& f : newFormats)
        formats.push_back(std::move(f));
    for (auto& l : newLayouts)
        layouts.push_back(std::move(l));
    return true;
}

bool ParseCardObjects(TOV_CardObject* parent, const QByteArray& text, ov::XmlError* error)
{
    // Read into a card of its own: a refused text adds nothing.
    TOV_CardCanvas scratch(TRectF{});
    TCardParser parser(&scratch);
    if (!RunCardParser(parser, text, error))
        return false;
    // Taken off the top, added in the order read.
    std::vector<TOV_CardObject*> read;
    read.reserve(static_cast<size_t>(scratch.ChildCount()));
    // For children A, B and C this collects C, B, A, and the reverse walk below adds A, B, C. In
    // between no object has an owner, and the room reserved above keeps push_back from having to
    // allocate.
    while (TOV_CardObject* o = scratch.GetLastChild())
        read.push_back(scratch.RemoveChild(o));
    for (auto it = read.rbegin(); it != read.rend(); ++it)
        parent->AddChild(*it);
    return true;
}

// ---------------------------------------------------------------------------
// The store

namespace {

// The store is not owned here; its destructor clears the pointer.
TCardStore* g_store = nullptr;

void SetLocalField(TProgramState* state, const QString& name, const QStringList& values)
{
    // Does nothing without a program state or without local data, so a store can work without
    // them.
    if (state)
        if (TGenericDataSet* local = state->LocalData())
            local->SetField(name, ListToCommaText(values));
}

// The cards files of a folder in name order.
QStringList CardsFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Name order makes the reading order repeatable, and that order decides which of two equal
    // names wins.
    for (const QString& name : dir.entryList({QStringLiteral("*.ovc")}, QDir::Files | QDir::Readable, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Comes to 16,777,216 bytes. It is tested before the file is read whole into memory.
constexpr qint64 kMaxCardsFileSize = 16 * 1024 * 1024;

} // namespace

TCardStore::TCardStore(TProgramState* state, QObject* parent) : QObject(parent), FState(state) {}

TCardStore::~TCardStore()
{
    // Another store may have been installed since; its pointer must stay.
    if (g_store == this)
        g_store = nullptr;
}

TCardStore* CardStore() { return g_store; }

void InstallCardStore(TCardStore* store) { g_store = store; }

bool TCardStore::ReadCardsFile(const QString& path, bool bUserDef, QString* error)
{
    QFile file(path);
    if (!ov::IsRegularFileWithin(path, kMaxCardsFileSize) || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = CardPromptText("CARDFILE_UNREADABLE", "The file %s cannot be read: %s",
                                    {path,
                                     QFileInfo(path).size() > kMaxCardsFileSize
                                         ? CardPromptText("CARDFILE_TOO_BIG", "it is larger than %d bytes",
                                                          {static_cast<long long>(kMaxCardsFileSize)})
                                         : file.errorString()});
        return false;
    }
    std::vector<std::unique_ptr<TOV_CardFormat>> formats;
    std::vector<std::unique_ptr<TOV_CardLayout>> layouts;
    ov::XmlError why;
    // Formats already in the store are passed along, so a layout can use a format from a file read
    // earlier.
    if (!ParseCardConfig(file.readAll(), bUserDef, FCardFormats, formats, layouts, &why)) {
        if (error)
            *error = XmlFileErrorText(path, why);
        return false;
    }
    // Reached only when the whole file was accepted; a refused file leaves the store unchanged.
    for (auto& f : formats)
        FCardFormats.Append(std::move(f));
    for (auto& l : layouts)
        FCardLayouts.Append(std::move(l));
    return true;
}

QStringList TCardStore::ScanForCards()
{
    QStringList errors;
    // The lists are not cleared, so each call adds to what they hold.
    const QString system = SystemCardsPath(QString());
    QString user;
    try {
        // A missing user folder becomes an entry in the result, and the program's cards are still
        // read.
        user = CardsFolderPath(QString());
    } catch (const EOvError& e) {
        errors << e.message();
    }
    const QString own = user.isEmpty() ? QString() : QDir(user).filePath(QStringLiteral("usercards.ovc"));
    // The program's folder comes first, so the user's layouts can refer to its formats and its
    // names win in lookups.
    for (const auto& [folder, userDef] : {std::pair{system, false}, std::pair{user, true}}) {
        if (folder.isEmpty())
            continue;
        for (const QString& file : CardsFiles(folder)) {
            QString error;
            if (ReadCardsFile(file, userDef, &error))
                continue;
            // Saving writes the user's own file again: what it holds is
            // kept, under a name of its own, before it could be lost.
            if (userDef && file == own)
                error = KeepAside(file, error);
            errors << error;
        }
    }
    // Published even if some files failed, for the others have been added.
    UpdateAvailableCardFormats();
    UpdateAvailableCardLayouts();
    return errors;
}

QByteArray TCardStore::CardConfigText(bool bUserDef) const
{
    // The text is built whole in memory, so no file is touched until it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCardLine(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteCardLine(buffer, "<card-config>");
    // Formats go before layouts because the parser resolves a layout's format as soon as the
    // layout starts.
    FCardFormats.WriteXML(buffer, bUserDef);
    FCardLayouts.WriteXML(buffer, bUserDef);
    WriteCardLine(buffer, "</card-config>");
    return buffer.data();
}

bool TCardStore::SaveCardConfig(const QString& configfilename, bool bUserDef, QString* error) const
{
    QString why;
    const bool ok = ov::WriteFileAtomically(configfilename, CardConfigText(bUserDef), &why,
                                            ov::ReplaceExtension(configfilename, QStringLiteral(".ovc.bak")));
    if (!ok && error)
        *error = why;
    return ok;
}

QString TCardStore::KeepAside(const QString& path, const QString& why)
{
    QString kept = path + QStringLiteral(".unreadable");
    // The first free name is used: ".unreadable", then ".unreadable.2", ".unreadable.3" and so on,
    // so files kept earlier survive.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".unreadable.") + QString::number(n);
    QFile file(path);
    if (file.rename(kept)) {
        // With the file moved away, saving may create a new one.
        FUnreadableUserFile.clear();
        return CardPromptText("CARDFILE_KEPT_ASIDE",
                              "%s\nThe file is kept as %s; the card layouts you save go into a new file.", {why, kept});
    }
    // The mark makes SaveUserCards refuse this path as long as the file exists.
    FUnreadableUserFile = path;
    return CardPromptText("CARDFILE_NOT_KEPT_ASIDE",
                          "%s\nThe file could not be kept aside (%s): no card layouts are saved over it.",
                          {why, file.errorString()});
}

bool TCardStore::SaveUserCards(QString* error) const
{
    QString path;
    try {
        // The folder lookup reports failure by an exception, turned here into the error text and
        // false that callers expect.
        path = CardsFolderPath(QStringLiteral("usercards.ovc"));
    } catch (const EOvError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // Comparing QFileInfo objects matches the file, not the spelling of its path. Once the file is
    // gone, there is nothing left to protect and saving goes ahead.
    if (!FUnreadableUserFile.isEmpty() && QFileInfo(FUnreadableUserFile) == QFileInfo(path) &&
        QFileInfo::exists(path)) {
        if (error)
            *error = CardPromptText("CARDFILE_NOT_WRITTEN_OVER",
                                    "The file %s could not be read and is not written over.", {path});
        return false;
    }
    return SaveCardConfig(path, true, error);
}

void TCardStore::UpdateAvailableCardFormats()
{
    // The names are stored before the signal, so listeners already see the new list. The signal is
    // sent even without a program state.
    SetLocalField(FState, QStringLiteral("SYS_AVAILABLE_CARDFORMATS"), FCardFormats.Names());
    emit formatsChanged();
}

void TCardStore::UpdateAvailableCardLayouts()
{
    SetLocalField(FState, QStringLiteral("SYS_AVAILABLE_CARDLAYOUTS"), FCardLayouts.Names());
    emit layoutsChanged();
}

TOV_CardFormat* TCardStore::AddFormat(const QString& name)
{
    // Does not check whether the name is taken and does not publish the list: callers pick a free
    // name first and call UpdateAvailableCardFormats afterwards, as SaveAs of the dialog does.
    TOV_CardFormat* format = FCardFormats.Add();
    format->SetName(name);
    // This mark lets the format be written to the user's file and edited in place.
    format->SetEUserDef(true);
    return format;
}

TOV_CardLayout* TCardStore::AddLayout(const QString& name)
{
    TOV_CardLayout* layout = FCardLayouts.Add();
    layout->SetName(name);
    // Marks the layout for the user's file. As with formats, the list of names is not published
    // here.
    layout->SetEUserDef(true);
    return layout;
}

TOV_CardFormat* TCardStore::ReplacementFormat(const TOV_CardFormat* leaving) const
{
    // Another default goes first, then any other format. With A and a default B, removing B gives
    // A and removing A gives B; removing the last format gives null.
    for (int i = 0; i < FCardFormats.Count(); ++i)
        if (FCardFormats.At(i) != leaving && FCardFormats.At(i)->IsDefault())
            return FCardFormats.At(i);
    for (int i = 0; i < FCardFormats.Count(); ++i)
        if (FCardFormats.At(i) != leaving)
            return FCardFormats.At(i);
    return nullptr;
}

void TCardStore::RemoveFormat(TOV_CardFormat* format)
{
    // The pointer is looked up before it is used, so null or a format of another list changes
    // nothing.
    if (FCardFormats.IndexOf(format) < 0)
        return;
    // No layout keeps pointing at a format that is gone: the store's turn
    // to another, and so do holders of copies when they hear of it.
    TOV_CardFormat* replacement = ReplacementFormat(format);
    // Sent while the format is still in the store and can be read. The replacement may be null.
    emit formatAboutToBeRemoved(format, replacement);
    for (int i = 0; i < FCardLayouts.Count(); ++i)
        if (FCardLayouts.At(i)->CardFormat() == format)
            FCardLayouts.At(i)->SetCardFormat(replacement);
    // Holders let go before the next line destroys the format.
    format->ReleaseHolders();
    FCardFormats.Take(format).reset();
    UpdateAvailableCardFormats();
}

void TCardStore::RemoveLayout(TOV_CardLayout* layout)
{
    if (FCardLayouts.IndexOf(layout) < 0)
        return;
    // Listeners hear of it first and can still read the layout; then its holders are released, and
    // the next step destroys it together with its canvas.
    emit layoutAboutToBeRemoved(layout);
    layout->ReleaseHolders();
    FCardLayouts.Take(layout).reset();
    // The names are published last, when the layout is out of the list.
    UpdateAvailableCardLayouts();
}
