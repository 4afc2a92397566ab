#include "cards/cardlayouts.h"

#include "cards/cardtext.h"
#include "foundation/mainform.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// ---------------------------------------------------------------------------
// Formats

TOV_CardFormat::TOV_CardFormat() : FFormatDataset(std::make_unique<TGenericDataSet>()) {}

TOV_CardFormat::~TOV_CardFormat() = default;

namespace {

bool BoolAttribute(const QString& text)
{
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
    if (!FUserDef)
        return;
    QByteArray tag = "<card-format name=\"" + XmlEscapeUtf8(FName) + '"';
    if (FDefault)
        tag += " default=\"true\"";
    WriteCardLine(f, tag + '>');
    for (int i = 0; i < FFormatDataset->Count(); ++i) {
        const QString& name = FFormatDataset->NameAt(i);
        // Names no element could carry stay out of the file.
        if (name.startsWith(u'_') || !IsPlainXmlName(name))
            continue;
        const QByteArray n = name.toUtf8();
        WriteCardLine(f, '<' + n + '>' + XmlEscapeUtf8(FFormatDataset->ValueAt(i)) + "</" + n + '>');
    }
    WriteCardLine(f, "</card-format>");
}

int TOV_CardFormats::IndexOf(const TOV_CardFormat* format) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == format)
            return static_cast<int>(i);
    return -1;
}

TOV_CardFormat* TOV_CardFormats::Add()
{
    FItems.push_back(std::make_unique<TOV_CardFormat>());
    return FItems.back().get();
}

std::unique_ptr<TOV_CardFormat> TOV_CardFormats::Take(TOV_CardFormat* format)
{
    const int i = IndexOf(format);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TOV_CardFormat> taken = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return taken;
}

TOV_CardFormat* TOV_CardFormats::FindItemByName(const QString& name) const
{
    for (const auto& f : FItems)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TOV_CardFormat* TOV_CardFormats::GetDefault() const
{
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

TOV_CardLayout::~TOV_CardLayout() = default;

float TOV_CardLayout::CardWidth() const { return FCardFormat ? FCardFormat->CardWidth() : 50.0f; }

float TOV_CardLayout::CardHeight() const { return FCardFormat ? FCardFormat->CardHeight() : 80.0f; }

void TOV_CardLayout::SetCardFormat(TOV_CardFormat* format)
{
    FCardFormat = format;
    FCardCanvas->SetERect(TRectF{0, 0, CardWidth(), CardHeight()});
}

void TOV_CardLayout::SetCardLayout(const TOV_CardLayout* cardlayout)
{
    if (!cardlayout)
        return;
    FCardCanvas.reset(cardlayout->FCardCanvas->CopyCanvas());
    FCardFormat = cardlayout->FCardFormat;
    FHelpLines->Clear();
    for (int i = 0; i < cardlayout->FHelpLines->Count(); ++i) {
        const THelpLineItem* line = cardlayout->FHelpLines->Items(i);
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
    SetCardFormat(found ? found : name.isEmpty() ? nullptr : defaultFormat);
}

void TOV_CardLayout::WriteXML(QIODevice& f) const
{
    QByteArray tag = "<card-layout name=\"" + XmlEscapeUtf8(FName) + '"';
    if (FCardFormat)
        tag += " format=\"" + XmlEscapeUtf8(FCardFormat->Name()) + '"';
    WriteCardLine(f, tag + '>');
    FCardCanvas->WriteXML(f);
    FHelpLines->WriteXML(f);
    WriteCardLine(f, "</card-layout>");
}

int TOV_CardLayouts::IndexOf(const TOV_CardLayout* layout) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == layout)
            return static_cast<int>(i);
    return -1;
}

TOV_CardLayout* TOV_CardLayouts::Add()
{
    FItems.push_back(std::make_unique<TOV_CardLayout>());
    return FItems.back().get();
}

std::unique_ptr<TOV_CardLayout> TOV_CardLayouts::Take(TOV_CardLayout* layout)
{
    const int i = IndexOf(layout);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TOV_CardLayout> taken = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return taken;
}

TOV_CardLayout* TOV_CardLayouts::FindItemByName(const QString& name) const
{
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

namespace {

bool Is(const QString& name, const char* what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }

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

    void attribute(const QString& name, const QString& value) override { FTempAttributes.Add(name, value); }

    void startElement(const QString& name) override
    {
        FCurrentDataSetKey.clear();
        bool pushed = false;
        if (Is(name, "card-config") || Is(name, "card-layouts") || Is(name, "card-formats")) {
            // Containers only.
        } else if (Is(name, "card-layout")) {
            if (FLayouts) {
                FLayouts->push_back(std::make_unique<TOV_CardLayout>());
                FCurrentCardLayout = FLayouts->back().get();
                FCurrentCardLayout->SetEUserDef(FUserDef);
                FCurrentCardLayout->setAttributes(
                    FTempAttributes, [this](const QString& n) { return FindFormat(n); }, DefaultFormat());
                FCurrentObject = FCurrentCardLayout->CardCanvas();
            }
        } else if (Is(name, "card-format")) {
            if (FFormats) {
                FFormats->push_back(std::make_unique<TOV_CardFormat>());
                FCurrentCardFormat = FFormats->back().get();
                FCurrentCardFormat->SetEUserDef(FUserDef);
                FCurrentCardFormat->setAttributes(FTempAttributes);
                FCurrentDataSet = FCurrentCardFormat->Dataset();
            }
        } else if (Is(name, "card-objgroup") || Is(name, "text-block") || Is(name, "image")) {
            // Objects outside a card have nowhere to go.
            if (FCurrentObject) {
                if (Is(name, "card-objgroup"))
                    FCurrentObject = TOV_CardObjectGroup::CreateFromXML(FCurrentObject, FTempAttributes);
                else if (Is(name, "text-block"))
                    FCurrentObject = TOV_CardTextObject::CreateFromXML(FCurrentObject, FTempAttributes);
                else
                    FCurrentObject = TOV_CardImageObject::CreateFromXML(FCurrentObject, FTempAttributes);
                FCurrentDataSet = nullptr;
                pushed = true;
            }
        } else if (Is(name, "help-line")) {
            if (FCurrentCardLayout)
                FCurrentCardLayout->HelpLines()->AddHelpLineFromXML(FTempAttributes);
        } else if (FCurrentDataSet) {
            FCurrentDataSetKey = name;
            FFieldText.clear();
        }
        FPushed.push_back(pushed);
        FTempAttributes.Clear();
    }

    void characters(const QString& text) override
    {
        if (FCurrentDataSet && !FCurrentDataSetKey.isEmpty()) {
            // A value may arrive in pieces (at entities): it is read whole.
            FFieldText += text;
            FCurrentDataSet->SetField(FCurrentDataSetKey, FFieldText);
        } else if (auto* t = dynamic_cast<TOV_CardTextObject*>(FCurrentObject)) {
            t->AddText(text);
        }
    }

    void endElement(const QString& name) override
    {
        const bool pushed = !FPushed.empty() && FPushed.back();
        if (!FPushed.empty())
            FPushed.pop_back();
        if (pushed) {
            FCurrentObject->UpdateObject();
            FCurrentObject = FCurrentObject->EParent();
        } else if (Is(name, "card-layout")) {
            FCurrentDataSet = nullptr;
            FCurrentCardLayout = nullptr;
            FCurrentObject = nullptr;
        } else if (Is(name, "card-format")) {
            FCurrentDataSet = nullptr;
            FCurrentCardFormat = nullptr;
        } else if (Is(name, "br")) {
            characters(QStringLiteral("\n"));
        } else if (!Is(name, "card-config") && !Is(name, "card-layouts") && !Is(name, "card-formats") &&
                   !Is(name, "help-line")) {
            FCurrentDataSetKey.clear();
        }
    }

private:
    // Formats of earlier files first, then those of this file.
    TOV_CardFormat* FindFormat(const QString& name) const
    {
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
        if (FKnown)
            if (TOV_CardFormat* f = FKnown->GetDefault())
                return f;
        if (FFormats)
            for (const auto& f : *FFormats)
                if (f->IsDefault())
                    return f.get();
        return nullptr;
    }

    TXmlAttribs FTempAttributes;
    TOV_CardObject* FCurrentObject = nullptr;
    TGenericDataSet* FCurrentDataSet = nullptr;
    QString FCurrentDataSetKey;
    QString FFieldText;
    TOV_CardLayout* FCurrentCardLayout = nullptr;
    TOV_CardFormat* FCurrentCardFormat = nullptr;
    std::vector<bool> FPushed; // per open element: it made the current object
    bool FUserDef = false;
    const TOV_CardFormats* FKnown = nullptr;
    std::vector<std::unique_ptr<TOV_CardFormat>>* FFormats = nullptr;
    std::vector<std::unique_ptr<TOV_CardLayout>>* FLayouts = nullptr;
};

} // namespace

bool ParseCardConfig(const QByteArray& text, bool bUserDef, const TOV_CardFormats& known,
                     std::vector<std::unique_ptr<TOV_CardFormat>>& formats,
                     std::vector<std::unique_ptr<TOV_CardLayout>>& layouts, QString* error)
{
    std::vector<std::unique_ptr<TOV_CardFormat>> newFormats;
    std::vector<std::unique_ptr<TOV_CardLayout>> newLayouts;
    TCardParser parser(bUserDef, &known, &newFormats, &newLayouts);
    ov::XmlReader reader;
    if (!reader.parse(text, parser)) {
        if (error)
            *error = reader.firstError().toString();
        return false;
    }
    for (auto& f : newFormats)
        formats.push_back(std::move(f));
    for (auto& l : newLayouts)
        layouts.push_back(std::move(l));
    return true;
}

bool ParseCardObjects(TOV_CardObject* parent, const QByteArray& text, QString* error)
{
    TCardParser parser(parent);
    ov::XmlReader reader;
    if (reader.parse(text, parser))
        return true;
    if (error)
        *error = reader.firstError().toString();
    return false;
}

// ---------------------------------------------------------------------------
// The store

namespace {

TCardStore* g_store = nullptr;

void SetLocalField(const QString& name, const QStringList& values)
{
    if (TOVMainForm* mf = MainForm())
        if (TGenericDataSet* local = mf->FLocalData())
            local->SetField(name, ListToCommaText(values));
}

// The cards files of a folder in name order.
QStringList CardsFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.ovc")}, QDir::Files | QDir::Readable, QDir::Name))
        files << dir.filePath(name);
    return files;
}

constexpr qint64 kMaxCardsFileSize = 16 * 1024 * 1024;

} // namespace

TCardStore::TCardStore(QObject* parent) : QObject(parent) {}

TCardStore::~TCardStore()
{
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
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    std::vector<std::unique_ptr<TOV_CardFormat>> formats;
    std::vector<std::unique_ptr<TOV_CardLayout>> layouts;
    QString why;
    if (!ParseCardConfig(file.readAll(), bUserDef, FCardFormats, formats, layouts, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    for (auto& f : formats)
        FCardFormats.Append(std::move(f));
    for (auto& l : layouts)
        FCardLayouts.Append(std::move(l));
    return true;
}

QStringList TCardStore::ScanForCards()
{
    QStringList errors;
    const QString system = SystemCardsPath(QString());
    QString user;
    try {
        user = CardsFolderPath(QString());
    } catch (const EOvError& e) {
        errors << e.message();
    }
    for (const auto& [folder, userDef] : {std::pair{system, false}, std::pair{user, true}}) {
        if (folder.isEmpty())
            continue;
        for (const QString& file : CardsFiles(folder)) {
            QString error;
            if (!ReadCardsFile(file, userDef, &error))
                errors << error;
        }
    }
    UpdateAvailableCardFormats();
    UpdateAvailableCardLayouts();
    return errors;
}

QByteArray TCardStore::CardConfigText(bool bUserDef) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCardLine(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteCardLine(buffer, "<card-config>");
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

bool TCardStore::SaveUserCards(QString* error) const
{
    QString path;
    try {
        path = CardsFolderPath(QStringLiteral("usercards.ovc"));
    } catch (const EOvError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return SaveCardConfig(path, true, error);
}

void TCardStore::UpdateAvailableCardFormats()
{
    SetLocalField(QStringLiteral("SYS_AVAILABLE_CARDFORMATS"), FCardFormats.Names());
    emit formatsChanged();
}

void TCardStore::UpdateAvailableCardLayouts()
{
    SetLocalField(QStringLiteral("SYS_AVAILABLE_CARDLAYOUTS"), FCardLayouts.Names());
    emit layoutsChanged();
}

TOV_CardFormat* TCardStore::AddFormat(const QString& name)
{
    TOV_CardFormat* format = FCardFormats.Add();
    format->SetName(name);
    format->SetEUserDef(true);
    return format;
}

TOV_CardLayout* TCardStore::AddLayout(const QString& name)
{
    TOV_CardLayout* layout = FCardLayouts.Add();
    layout->SetName(name);
    layout->SetEUserDef(true);
    return layout;
}

TOV_CardFormat* TCardStore::ReplacementFormat(const TOV_CardFormat* leaving) const
{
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
    if (FCardFormats.IndexOf(format) < 0)
        return;
    // No layout keeps pointing at a format that is gone.
    TOV_CardFormat* replacement = ReplacementFormat(format);
    for (int i = 0; i < FCardLayouts.Count(); ++i)
        if (FCardLayouts.At(i)->CardFormat() == format)
            FCardLayouts.At(i)->SetCardFormat(replacement);
    const void* gone = format;
    FCardFormats.Take(format).reset();
    emit formatRemoved(gone, replacement);
    UpdateAvailableCardFormats();
}

void TCardStore::RemoveLayout(TOV_CardLayout* layout)
{
    if (FCardLayouts.IndexOf(layout) < 0)
        return;
    emit layoutAboutToBeRemoved(layout);
    FCardLayouts.Take(layout).reset();
    UpdateAvailableCardLayouts();
}
