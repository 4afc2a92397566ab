/*
 * Copies and frees path commands, builds them, and writes gradient stops as text. The path_
 * functions all go through add_command, which allocates a command that the list's owner later
 * releases with free_path_commands. Deleting a command deletes its arguments too, so the copy
 * constructor clones them rather than sharing pointers. StopsText stands apart from the path code
 * and gets its colour bytes from paint_rgb.
 */
#include "drivers/svgtypes.h"

#include <cstdio>

#include "fonts/rounding.h"

TPathCommand::TPathCommand(const TPathCommand& other) : m_kind(other.m_kind)
{
    for (const TPathArg* arg : other.m_args)
        m_args.Add(arg ? arg->Clone() : nullptr);
}

TPathCommand::~TPathCommand()
{
    for (TPathArg* arg : m_args)
        delete arg;
}

double TPathCommand::ArgValue(int index) const
{
    if (index < 0 || index >= m_args.Count() || !m_args[index])
        return 0.0;
    return m_args[index]->Value();
}

void free_path_commands(TPathCommandList& commands)
{
    for (TPathCommand* command : commands)
        delete command;
    // The list must not keep pointers to deleted commands; once emptied it can be filled or freed
    // again.
    commands.Clear();
}

namespace {

void add_command(TPathCommandList& commands, int kind, std::initializer_list<double> values)
{
    auto* command = new TPathCommand(kind);
    for (double v : values)
        command->AddDouble(v);
    commands.Add(command);
}

// Red, green and blue of a colour code; gray repeats its level, CMYK is
// mixed naively (a gradient stop only needs a displayable colour).
void paint_rgb(const std::string& paint, int& r, int& g, int& b)
{
    r = g = b = 0;
    // A colour code that is cut short reads as zero for the bytes it lacks.
    auto at = [&](size_t i) { return i < paint.size() ? static_cast<unsigned char>(paint[i]) : 0; };
    if (paint.empty())
        return;
    switch (paint[0]) {
    case 'R':
        r = at(1);
        g = at(2);
        b = at(3);
        break;
    case 'G': r = g = b = at(1); break;
    // Black scales what each ink leaves over: cyan 0 with black 51 gives red 255 * 204 / 255 =
    // 204.
    case 'K': {
        const int k = at(4);
        r = (255 - at(1)) * (255 - k) / 255;
        g = (255 - at(2)) * (255 - k) / 255;
        b = (255 - at(3)) * (255 - k) / 255;
        break;
    }
    default: break;
    }
}

}  // namespace

void path_move_to(TPathCommandList& commands, double x, double y)
{
    add_command(commands, TPathCommand::kindMoveTo, {x, y});
}

void path_line_to(TPathCommandList& commands, double x, double y)
{
    add_command(commands, TPathCommand::kindLineTo, {x, y});
}

void path_curve_to(TPathCommandList& commands, double x1, double y1, double x2, double y2, double x3, double y3)
{
    add_command(commands, TPathCommand::kindCurveTo, {x1, y1, x2, y2, x3, y3});
}

void path_close(TPathCommandList& commands) { add_command(commands, TPathCommand::kindClose, {}); }

std::string TSVGGradient::StopsText() const
{
    // One stop at offset 0.25 with opacity 0.2 and a gray byte of 64 gives "1 25 33404040".
    std::string out = std::to_string(stops.size());
    for (const TSVGStop& stop : stops) {
        int r, g, b;
        paint_rgb(stop.paint, r, g, b);
        int alpha = round_half_away(stop.opacity * 255.0);
        alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
        char colour[16];
        std::snprintf(colour, sizeof colour, "%02X%02X%02X%02X", alpha, r, g, b);
        out += ' ';
        out += std::to_string(round_half_away(stop.offset * 100.0));
        out += ' ';
        out += colour;
    }
    return out;
}
