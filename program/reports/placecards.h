#pragma once
// The place-card road of the reports: PLACECARDS prints one or more cards
// for every guest it selects, PAGEFORMAT gives the page the size of a card
// format. A card layout (cards/cardlayouts.h) turns into the markup of one
// sheet of cards; each OV_PLACECARD cell of it becomes a command tree, and
// every guest in turn runs the next cell, so that the cell's fields print
// that guest. A full sheet is followed by a page break.

#include "ovlayout_api.h"

#include <QString>

#include <memory>
#include <vector>

class TOV_DocCommand;
class TOV_Document;

class TPlaceCardLayout {
public:
    // The cells of the sheet of a card layout of the program (letter case
    // ignored); none when no layout has that name or it has no format.
    static std::unique_ptr<TPlaceCardLayout> CreateFromCardLayout(TOV_Document* document, const QString& layoutname,
                                                                  bool bDrawCardFrame);
    // The cells of a markup file; throws EOvError when it cannot be read.
    static std::unique_ptr<TPlaceCardLayout> CreateFromXml(TOV_Document* document, const QString& path);
    // The cells of the program's default sheet (templates/default_cards.xml).
    static std::unique_ptr<TPlaceCardLayout> CreateDefault(TOV_Document* document);
    // The cells of markup text.
    static std::unique_ptr<TPlaceCardLayout> FromMarkup(TOV_Document* document, const QByteArray& markup,
                                                        const QString& name);
    ~TPlaceCardLayout();

    int CellCount() const { return static_cast<int>(FCards.size()); }
    int CardIndex() const { return FCardIndex; }
    // Runs the next cell; after the last cell of a sheet, a page break and
    // the first cell again.
    void ExecuteNextCard(lyt_dochandle dochandle);
    // Ends the sheet when a card is on it; the next card starts a sheet.
    void NewPage(lyt_dochandle dochandle);

private:
    explicit TPlaceCardLayout(TOV_Document* owner) : FOwner(owner) {}
    TOV_Document* FOwner;
    std::vector<std::unique_ptr<TOV_DocCommand>> FCards;
    int FCardIndex = -1;
};

// The commands (dispatched by the interpreter).
void RunPlaceCards(TOV_DocCommand* command);
void RunCardPageFormat(TOV_DocCommand* command);
