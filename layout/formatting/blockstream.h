// Long blocks: a top-level block of many lines (a long multi-line field
// printed in a report) is laid out and paginated a page at a time. Laid out
// whole first, every page split would move and arrange the rest of the block
// again, so its time would grow with the square of its lines, and all of its
// areas would live at once. Here the areas of about a page live at a time
// and each line is arranged a fixed number of times.
//
// The pages come out as TPRTPageFlow::FlowBlock makes them of the block laid
// out whole. The lines are made in a continuation of the block's area (it
// has everything of the area that line building reads). Whenever finished
// lines reach below the page, those above it move into the part kept on the
// page (the block's own area on the first page, a new continuation after),
// which is arranged and drawn as a page split arranges and draws it. Where
// the whole-block flow would not split (the next line does not fit on the
// page), the rest of the block is laid out first and flowed as before.
#ifndef OVL_FORMATTING_BLOCKSTREAM_H
#define OVL_FORMATTING_BLOCKSTREAM_H

#include <cstdint>

class TPRTFOObj;
class TPRTFOParagraph;
class TPRTPageFlow;
class TPRTParagraphArea;

struct TLongBlockLimits {
    // A paragraph keeps one object per text up to this many children; the
    // texts after them share TPRTFOTextPieces objects.
    int compactAfterChildren = 64;
    // Blocks with text pieces, or with this many UTF-16 units of text, are
    // paginated while they are laid out.
    int32_t streamFromLength = 4096;
};
const TLongBlockLimits& long_block_limits();
// Tests lower the limits to send short blocks down this road.
void set_long_block_limits(const TLongBlockLimits& limits);

// Whether a finished top-level block is paginated while it is laid out: a
// paragraph of automatic height whose children are all texts, long enough,
// with a body region to flow into.
bool is_long_block(const TPRTFOObj* paragraph, TPRTPageFlow& flow);
// Lays the block out into area (a new paragraph area of the body region)
// and flows it onto pages as FlowBlock flows the block laid out whole; the
// area is released.
void flow_long_block(TPRTFOParagraph* paragraph, TPRTParagraphArea* area, TPRTPageFlow& flow);

#endif
