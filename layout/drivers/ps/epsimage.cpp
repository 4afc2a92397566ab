/*
 * Takes the PostScript program and its bounding box out of the bytes of an EPS image. The
 * constructor does all the work: bad input leaves a message in m_error, and m_ok is set only after
 * every check has passed. GetData gives the program out only then.
 */
#include "drivers/ps/epsimage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

uint32_t le32(std::string_view b, size_t at)
{
    // Each byte is made unsigned first, or one above 127 could spread its sign over the higher
    // bits. The caller makes sure that four bytes are there.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// A whole number of the box line; false when it is none or out of range.
bool box_number(const std::string& token, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    // Only the start must be a number, so "12.7" gives 12, while "(atend)" fails.
    if (end == token.c_str() || v < -10000000 || v > 10000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

TEPSImage::TEPSImage(std::string_view bytes)
{
    // DOS-binary EPS: a 30-byte header gives where the PostScript section is.
    if (bytes.size() >= 30 && bytes.substr(0, 4) == "\xC5\xD0\xD3\xC6") {
        const uint64_t start = le32(bytes, 4), length = le32(bytes, 8);
        // The start is tested first, so the subtraction cannot wrap below zero.
        if (start > bytes.size() || length > bytes.size() - start) {
            m_error = "EPS: the PostScript section lies outside the file";
            return;
        }
        bytes = bytes.substr(start, length);
    }
    m_program.assign(bytes);
    const size_t at = m_program.find("\n%%BoundingBox:");
    if (at == std::string::npos || at == 0) {
        m_error = "EPS: no %%BoundingBox line";
        return;
    }
    // One skips the line break and 14 is the length of "%%BoundingBox:".
    const size_t lineStart = at + 1 + 14;
    const size_t lineEnd = m_program.find('\n', lineStart);
    const std::string line = m_program.substr(lineStart,
                                              lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    std::vector<std::string> tokens;
    std::string token;
    // The added space ends the last token.
    for (char c : line + " ") {
        if (c == ' ' || c == '\r' || c == '\t' || c == '\n') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    int* values[4] = {&m_llx, &m_lly, &m_urx, &m_ury};
    for (size_t i = 0; i < 4; ++i)
        if (i >= tokens.size() || !box_number(tokens[i], *values[i])) {
            m_error = "EPS: the %%BoundingBox line holds no box";
            // Numbers go straight into the members, so those read before the failure are cleared.
            m_llx = m_lly = m_urx = m_ury = 0;
            return;
        }
    if (m_urx <= m_llx || m_ury <= m_lly) {
        m_error = "EPS: the bounding box has no width or no height";
        return;
    }
    m_ok = true;
}

bool TEPSImage::GetData(std::string& data)
{
    if (!m_ok)
        return false;
    data = m_program;
    return true;
}
