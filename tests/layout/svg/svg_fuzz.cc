// libFuzzer target for SVG pictures: the text is read as a standalone SVG
// picture and drawn into a recording driver (built only on request, with a
// compiler that supports -fsanitize=fuzzer: target fuzz_lyt_svg). The
// corpus/ seeds are replayed by test_lyt_svg.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "drivers/recordingdriver.h"
#include "formatting/renderer.h"
#include "formatting/svgpicture.h"
#include "support/svgsupport.h"
#include "support/testdocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TStubDocument host;
    TPRTRenderer renderer(&host, std::make_unique<TRecordingDriver>());
    TSVGRendererBridge bridge(&renderer);
    TSVGDocument document(&bridge);
    document.width = 200;
    document.height = 100;
    svg_test::parse_svg(document, text);
    document.SetBaseMatrix(TAffineMatrix());
    document.Render(bridge);
    return 0;
}
