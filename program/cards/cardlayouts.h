#pragma once
// Card formats (the paper: card and sheet size, margins, gaps, cards across
// and down) and card layouts (a named design: one card canvas with its
// objects, the format it is printed on and the designer's guide lines),
// their collections, the cards files (.ovc, root "card-config") they are read
// from and written to, and the program-wide store that holds them.
//
// The program's cards files (config/cards of the program folder) hold
// formats and layouts that are not user-defined; the user's cards files
// (config/cards of the user data folder) hold the user's own, and only
// "usercards.ovc" there is ever written.

#include "cards/cardobjects.h"
#include "foundation/dataset.h"
#include "platform/checkedformat.h"
#include "platform/xmlreader.h"
#include "rooms/helplines.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TProgramState;

// ---- Formats ---------------------------------------------------------------------

// Windows hold a format of the store through a TRef: the store announces a
// format that goes (formatAboutToBeRemoved) and clears the handles.
class TOV_CardFormat : public TRefTarget {
public:
    TOV_CardFormat();
    ~TOV_CardFormat();

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    TGenericDataSet* Dataset() const { return FFormatDataset.get(); }
    bool IsDefault() const { return FDefault; }
    void SetDefault(bool on) { FDefault = on; }
    bool EUserDef() const { return FUserDef; }
    void SetEUserDef(bool on) { FUserDef = on; }
    // name, and default ("true" in any case or a number other than 0).
    void setAttributes(const TXmlAttribs& xmlattribs);

    QString GetField(const QString& fieldname) const;
    int GetFieldNumeric(const QString& fieldname) const;
    float GetFieldLength(const QString& fieldname) const;
    float CardWidth() const { return GetFieldLength(QStringLiteral("CARD_WIDTH")); }
    float CardHeight() const { return GetFieldLength(QStringLiteral("CARD_HEIGHT")); }
    float PageWidth() const { return GetFieldLength(QStringLiteral("PAGE_WIDTH")); }
    float PageHeight() const { return GetFieldLength(QStringLiteral("PAGE_HEIGHT")); }

    // The "card-format" element (user-defined formats only).
    void WriteXML(QIODevice& f) const;

private:
    QString FName;
    std::unique_ptr<TGenericDataSet> FFormatDataset;
    bool FDefault = false;
    bool FUserDef = false;
};

class TOV_CardFormats {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TOV_CardFormat* At(int i) const { return FItems[static_cast<size_t>(i)].get(); }
    int IndexOf(const TOV_CardFormat* format) const;
    TOV_CardFormat* Add();
    void Append(std::unique_ptr<TOV_CardFormat> format) { FItems.push_back(std::move(format)); }
    // Takes the format out of the collection (nullptr when it is not in it).
    std::unique_ptr<TOV_CardFormat> Take(TOV_CardFormat* format);
    // The first format of that name, letter case ignored.
    TOV_CardFormat* FindItemByName(const QString& name) const;
    // The first format marked default.
    TOV_CardFormat* GetDefault() const;
    QStringList Names() const;
    // "<card-formats>", the formats whose user flag equals bUserDef, the end tag.
    void WriteXML(QIODevice& f, bool bUserDef) const;

private:
    std::vector<std::unique_ptr<TOV_CardFormat>> FItems;
};

// ---- Layouts ---------------------------------------------------------------------

// Windows hold a layout of the store through a TRef: the store announces
// a layout that goes (layoutAboutToBeRemoved) and clears the handles.
class TOV_CardLayout : public TRefTarget {
public:
    TOV_CardLayout();
    // Announces its card (objectAboutToBeRemoved) before the card goes.
    ~TOV_CardLayout();
    TOV_CardLayout(const TOV_CardLayout&) = delete;
    TOV_CardLayout& operator=(const TOV_CardLayout&) = delete;

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    QString GetDisplayName() const { return FName; }
    bool IsDefault() const { return FDefault; }
    void SetDefault(bool on) { FDefault = on; }
    bool IsUserDef() const { return FUserDef; }
    bool EUserDef() const { return FUserDef; }
    void SetEUserDef(bool on) { FUserDef = on; }

    TOV_CardFormat* CardFormat() const { return FCardFormat.get(); }
    // Sets the format and sizes the card to it.
    void SetCardFormat(TOV_CardFormat* format);
    // The format's card size; 50 x 80 mm without a format.
    float CardWidth() const;
    float CardHeight() const;
    TOV_CardCanvas* CardCanvas() const { return FCardCanvas.get(); }
    THelpLines* HelpLines() const { return FHelpLines.get(); }

    // Becomes a copy of `cardlayout`: its card, format and guide lines (not
    // its name and flags). Nothing for nullptr. The card it had is
    // announced and freed.
    void SetCardLayout(const TOV_CardLayout* cardlayout);
    // name, default, and the format named by "format" in `formats` (letter
    // case ignored); a name no format has gives the default format, no name
    // no format.
    void setAttributes(const TXmlAttribs& xmlattribs, const std::function<TOV_CardFormat*(const QString&)>& format,
                       TOV_CardFormat* defaultFormat);

    // The report markup of one sheet of cards (OV_PLACECARDS); empty without
    // a format, and for a sheet beyond the bounds (SheetRefusal). With
    // bDrawCardFrame every cell has a thin grey border.
    QString GetCardTemplate(bool bDrawCardFrame) const;
    // Why the sheet of this layout is not made (more objects or text on a
    // sheet than is printed); empty when it is.
    QString SheetRefusal() const;
    // The "card-layout" element.
    void WriteXML(QIODevice& f) const;

private:
    void ReplaceCanvas(std::unique_ptr<TOV_CardCanvas> canvas);

    QString FName;
    std::unique_ptr<TOV_CardCanvas> FCardCanvas;
    TRef<TOV_CardFormat> FCardFormat; // the store's; nullptr once it went
    std::unique_ptr<THelpLines> FHelpLines;
    bool FDefault = false;
    bool FUserDef = false;
};

class TOV_CardLayouts {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TOV_CardLayout* At(int i) const { return FItems[static_cast<size_t>(i)].get(); }
    int IndexOf(const TOV_CardLayout* layout) const;
    TOV_CardLayout* Add();
    void Append(std::unique_ptr<TOV_CardLayout> layout) { FItems.push_back(std::move(layout)); }
    std::unique_ptr<TOV_CardLayout> Take(TOV_CardLayout* layout);
    TOV_CardLayout* FindItemByName(const QString& name) const;
    TOV_CardLayout* GetDefault() const;
    QStringList Names() const;
    void WriteXML(QIODevice& f, bool bUserDef) const;

private:
    std::vector<std::unique_ptr<TOV_CardLayout>> FItems;
};

// ---- Reading ---------------------------------------------------------------------

// A text of the PROMPT_TEXTS section (the reasons of refused cards files
// and sheets), the arguments put in.
QString CardPromptText(const char* key, const char* def, std::initializer_list<ov::FormatArg> args);

// What a text of card elements may build at most: formats, layouts, card
// objects and guide lines together; values of one format.
inline constexpr int kMaxCardFileParts = 20000;
inline constexpr int kMaxCardFormatFields = 500;
// What one sheet of cards may hold: objects (texts and pictures of all its
// cells) and characters of text.
inline constexpr qint64 kMaxSheetObjects = 20000;
inline constexpr qint64 kMaxSheetText = 4000000;

// Reads a cards file's text into new formats and layouts. Formats the text
// defines are found before `known` ones (the formats of files read
// earlier). False with the line, column and reason in *error when the text
// is not well-formed, has an element where none can stand (a layout in a
// card object), or builds beyond the bounds above; nothing is then kept.
bool ParseCardConfig(const QByteArray& text, bool bUserDef, const TOV_CardFormats& known,
                     std::vector<std::unique_ptr<TOV_CardFormat>>& formats,
                     std::vector<std::unique_ptr<TOV_CardLayout>>& layouts, ov::XmlError* error = nullptr);
// Reads card object elements (a "card-objects" or "card-objgroup" document)
// as new children of `parent`. False, and nothing added, when the text is
// refused as ParseCardConfig refuses it.
bool ParseCardObjects(TOV_CardObject* parent, const QByteArray& text, ov::XmlError* error = nullptr);

// ---- The store -----------------------------------------------------------------

// The program's card formats and card layouts. The main window makes one at
// start-up and installs it (InstallCardStore); the card windows and the
// place-card road of the reports read it.
class TCardStore : public QObject {
    Q_OBJECT
public:
    // The name lists go into the local data of `state` (nullptr: nowhere).
    explicit TCardStore(TProgramState* state, QObject* parent = nullptr);
    ~TCardStore() override;

    TOV_CardFormats& Formats() { return FCardFormats; }
    TOV_CardLayouts& Layouts() { return FCardLayouts; }
    // GetDefaultCardFormat: the first format, or nullptr.
    TOV_CardFormat* GetDefaultCardFormat() const { return FCardFormats.Count() ? FCardFormats.At(0) : nullptr; }

    // Reads every *.ovc of the program's cards folder (not user-defined),
    // then of the user's (user-defined), in name order. Files that do not
    // parse are left out; their names and reasons are the answer. The
    // user's own file (usercards.ovc), which saving writes over, is first
    // kept aside under a name of its own when it is refused.
    QStringList ScanForCards();
    // Reads one cards file into the collections; false with the reason.
    bool ReadCardsFile(const QString& path, bool bUserDef, QString* error = nullptr);
    // Writes the formats and layouts whose user flag equals bUserDef, the
    // old file kept as ".ovc.bak". False with the reason; the file is then
    // as it was.
    bool SaveCardConfig(const QString& configfilename, bool bUserDef, QString* error = nullptr) const;
    // SaveCardConfig of the user's "usercards.ovc". Refused while a file
    // there that could not be read could not be kept aside either.
    bool SaveUserCards(QString* error = nullptr) const;
    // The whole file as SaveCardConfig writes it.
    QByteArray CardConfigText(bool bUserDef) const;

    // Name lists in the local data (SYS_AVAILABLE_CARDFORMATS,
    // SYS_AVAILABLE_CARDLAYOUTS) and the change signals.
    void UpdateAvailableCardFormats();
    void UpdateAvailableCardLayouts();

    // A new user-defined format or layout at the end.
    TOV_CardFormat* AddFormat(const QString& name);
    TOV_CardLayout* AddLayout(const QString& name);
    // Removes and frees a format; layouts that used it take the default
    // format (else the first one left, else none). formatAboutToBeRemoved
    // tells holders of copies first.
    void RemoveFormat(TOV_CardFormat* format);
    void RemoveLayout(TOV_CardLayout* layout);
    // The format layouts fall back to when theirs goes (nullptr: none).
    TOV_CardFormat* ReplacementFormat(const TOV_CardFormat* leaving) const;

signals:
    void formatsChanged();
    void layoutsChanged();
    // `format` goes (it is still whole); layouts take `replacement`.
    void formatAboutToBeRemoved(TOV_CardFormat* format, TOV_CardFormat* replacement);
    // Before a layout goes; the handles to it are cleared right after.
    void layoutAboutToBeRemoved(TOV_CardLayout* layout);

private:
    // Moves the refused user's file to a free name beside it; `why` it was
    // refused and where it is kept (or that it stayed).
    QString KeepAside(const QString& path, const QString& why);

    TProgramState* FState;
    TOV_CardFormats FCardFormats;
    TOV_CardLayouts FCardLayouts;
    // The user's file that could not be read and stayed where saving
    // writes; empty when there is none.
    QString FUnreadableUserFile;
};

// The installed store, or nullptr; install nullptr to remove it.
TCardStore* CardStore();
void InstallCardStore(TCardStore* store);
