// The PGX replay: plays parsed PGX records onto an output driver, so that
// PGX text written for the preview becomes PDF or PostScript. It converts
// the records' arguments back into the driver's types and units, rebuilds
// paths, clip paths and gradients, and keeps the little drawing state that
// PGX does not carry.
//
// Typical use (lyt_doc_appendpgx): replay_pgx_text(text, driver, true).
//
// Input is untrusted: a DS record does not restart a started document; P
// records reach the driver only for the keys of pgx_replay_property_allowed
// (no file paths come from PGX); image names of DB records lose any folder
// part.
#ifndef OVL_DRIVERS_PGX_PGXREPLAY_H
#define OVL_DRIVERS_PGX_PGXREPLAY_H

#include <ostream>
#include <string>
#include <string_view>

#include "core/containers.h"
#include "drivers/outputdriver.h"
#include "drivers/svgtypes.h"

class TPgxRecord;

// Keys a PGX P record may set on the driver: XMP_METADATA, PDFA, PAPERBIN,
// NEXTPAPERBIN and the PDF_INFO_ and PDF_ROOTINFO_ families (case ignored).
bool pgx_replay_property_allowed(std::string_view key);
// The file name of an image name without any folder part ("/" or "\"); empty
// when nothing usable remains ("", ".", ".."). A name the host resolves
// itself ("EXT:...") stays whole.
std::string pgx_replay_image_name(std::string_view name);
// A gradient stop colour text to a paint: "GRAYn" (percent), an RGB colour
// ("#RRGGBB", "#RGB", "rgb(r,g,b)" or a basic colour name), "%CCMMYYKK" as
// CMYK; else the empty paint.
std::string pgx_color_to_paint(std::string_view colour);

// Parses the PGX text and plays it onto the driver (not owned); for
// documentStarted see TPgxRenderer::SetDriver. Messages about unhandled
// records go to `messages`, standard error when it is null.
void replay_pgx_text(std::string_view text, TPRTOutputDriver* driver, bool documentStarted,
                     std::ostream* messages = nullptr);

class TPgxRenderer {
public:
    TPgxRenderer();
    TPgxRenderer(const TPgxRenderer&) = delete;
    TPgxRenderer& operator=(const TPgxRenderer&) = delete;
    virtual ~TPgxRenderer();

    // The driver the records are played onto (not owned). documentStarted
    // tells whether its startdocument has run already; a DS record then does
    // nothing.
    void SetDriver(TPRTOutputDriver* driver, bool documentStarted);
    // Plays each record as it comes (the caller keeps it), then the end
    // once: enddocument.
    void ReplayRecord(const TPgxRecord& record);
    void EndReplay();
    // Where messages about unhandled records go (standard error by default).
    void SetMessageStream(std::ostream* stream) { m_messages = stream; }

protected:
    virtual void DrawRotatedText(int x, int y, int angle, const uwstring& text);
    virtual void DrawRotatedComplexText(int x, int y, int direction, int angle, const uwstring& text);

private:
    void Play(const TPgxRecord& record);
    void PlayGradient(const TPgxRecord& record, bool radial);
    void BuildPoints(const TPgxRecord& record, TPRTPointList& points) const;
    const uwstring& Text(const TPgxRecord& record, int index);

    uwstring m_text;
    TPRTOutputDriver* m_driver = nullptr;
    bool m_documentStarted = false;
    TPathCommandList m_drawPath;
    TPathCommandList m_clipPath;
    TDrawState m_drawState;
    std::ostream* m_messages;
};

#endif
