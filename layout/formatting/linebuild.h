// Line building: a text laid out into the paragraph area it belongs to, by
// appending to the paragraph's last line and opening lines while text
// remains. Versions above 3.0 break where the locale's line rules allow
// (break masks); older documents break at tab, line feed, carriage return
// and space only.
#ifndef OVL_FORMATTING_LINEBUILD_H
#define OVL_FORMATTING_LINEBUILD_H

#include <string>

#include "core/containers.h"
#include "core/uwstring.h"
#include "formatting/fostyle.h"

class TPRTArea;
class TPRTLineArea;
class TPRTRenderer;

// Lays a text out into a paragraph area by the rules of the document's
// version (BuildLines above 3.0, the legacy steps otherwise).
int layout_text_lines(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font);
// The line building with break masks (versions above 3.0).
int build_lines(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font);
// The legacy steps (version 3.0 and below).
int build_lines_legacy(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font);

// How the rest of a text is fitted onto further lines.
enum TLineFillMode { fillAtMask, fillAtSpaces, fillWithTotal };

// Fits a text onto the line and then onto new lines (not first lines)
// under the paragraph while text remains; positions and mask cover the
// whole text (measured here when measure is set). A line that takes the whole
// text keeps the positions, leaving the list empty.
void fill_lines(TPRTArea* paragraphArea, TPRTLineArea* line, TPRTRenderer* renderer, const uwstring& text,
                const TPRTFontRecord& font, TList<int>& positions, const std::string* mask, TLineFillMode mode,
                bool measure);

// The pagination of a long block watches the paragraph area its lines are
// made in: before the line building opens a line there, the watcher may take
// finished lines off the top of the area (they go onto their page). The
// watcher leaves the area's last line alone and selects no font for it.
class TLineWatcher {
public:
    virtual ~TLineWatcher() = default;
    virtual void BeforeLine() = 0;
};
// Watches the lines made in paragraphArea (null and null: none).
void watch_lines(TPRTArea* paragraphArea, TLineWatcher* watcher);

// The paragraph's last child when it is a line area, else null.
TPRTLineArea* current_line(TPRTArea* paragraphArea);
// Closing a line: a last line aligned justify is aligned to the start.
void close_line(TPRTArea* area);

#endif
