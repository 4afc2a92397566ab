#pragma once
// Small pictures of cards for dialogs: a card layout's card centred in an
// area (the report and ticket settings show the layout they print), and a
// sheet of a card format with the outlines of its cards (the card format
// dialog shows the values being edited).

#include <QRect>

class QPainter;
class TGenericDataSet;
class TOV_CardLayout;

// The layout's card scaled to fit `area` less 10 pixels, centred.
void PaintCardLayoutPreview(QPainter& g, const QRect& area, const TOV_CardLayout* layout);
// The sheet the format values describe (PAGE_WIDTH, CARD_WIDTH, margins,
// gaps, CARD_COLCOUNT, CARD_ROWCOUNT), scaled to fit `area`, centred.
void PaintCardFormatPreview(QPainter& g, const QRect& area, TGenericDataSet* values);
