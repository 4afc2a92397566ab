// The SVG values that travel between the SVG renderer, the output drivers and
// the PGX replay: path commands with their arguments, gradients with their
// stops, and the drawing state a path is painted with.
//
// Coordinates of path commands and gradients are doubles in user units; the
// drawing state's matrix maps them to page points (y downwards). Paints are
// colour codes: "R" and three bytes red, green, blue; "G" and one gray byte;
// "K" and four bytes cyan, magenta, yellow, black; empty for no colour.
//
// The SVG node tree keeps its gradients as nodes; a driver only ever reads
// the gradient fields declared here, so the node classes extend these.
#ifndef OVL_SVG_SVGTYPES_H
#define OVL_SVG_SVGTYPES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/affinematrix.h"
#include "core/containers.h"

class TSVGNode;

// One argument of a path command.
class TPathArg {
public:
    enum Kind { kindDouble = 2 };

    explicit TPathArg(int kind) : m_kind(kind) {}
    TPathArg(const TPathArg&) = delete;
    TPathArg& operator=(const TPathArg&) = delete;
    virtual ~TPathArg() = default;
    virtual TPathArg* Clone() const = 0;
    virtual double Value() const { return 0.0; }
    // Queries that no argument kind answers differently.
    virtual bool IsInteger() const { return false; }
    virtual int IntValue() const { return 0; }
    virtual bool IsFlag() const { return false; }

    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

class TPathDouble : public TPathArg {
public:
    explicit TPathDouble(double value) : TPathArg(kindDouble), m_value(value) {}
    TPathArg* Clone() const override { return new TPathDouble(m_value); }
    double Value() const override { return m_value; }

private:
    double m_value;
};

// One command of a path; owns its arguments. A point is two consecutive
// arguments x, y.
class TPathCommand {
public:
    enum Kind { kindMoveTo = 0, kindLineTo = 1, kindClose = 2, kindCurveTo = 3 };

    explicit TPathCommand(int kind) : m_kind(kind) {}
    // Copies the kind and clones every argument.
    TPathCommand(const TPathCommand& other);
    TPathCommand& operator=(const TPathCommand&) = delete;
    virtual ~TPathCommand();

    int GetKind() const { return m_kind; }
    // Takes ownership.
    void AddArg(TPathArg* arg) { m_args.Add(arg); }
    void AddDouble(double value) { m_args.Add(new TPathDouble(value)); }
    int ArgCount() const { return m_args.Count(); }
    // The numeric value of argument i; 0.0 when there is none.
    double ArgValue(int index) const;
    const TList<TPathArg*>& Args() const { return m_args; }

private:
    int m_kind;
    TList<TPathArg*> m_args;
};

// A path: the commands in drawing order. Whoever fills such a list owns the
// commands and frees them with free_path_commands.
using TPathCommandList = TList<TPathCommand*>;
void free_path_commands(TPathCommandList& commands);

// Shorthands that append a command with its arguments.
void path_move_to(TPathCommandList& commands, double x, double y);
void path_line_to(TPathCommandList& commands, double x, double y);
void path_curve_to(TPathCommandList& commands, double x1, double y1, double x2, double y2, double x3, double y3);
void path_close(TPathCommandList& commands);

// One stop of a gradient.
struct TSVGStop {
    double offset = 0.0;   // 0 to 1
    std::string paint;     // colour code
    double opacity = 1.0;  // 0 to 1
};

class TSVGGradient {
public:
    enum Units { unitsBoundingBox = 0, unitsUserSpace = 1 };
    enum Spread { spreadPad = 0, spreadReflect = 1, spreadRepeat = 2 };

    TSVGGradient() = default;
    TSVGGradient(const TSVGGradient& other) = default;
    TSVGGradient& operator=(const TSVGGradient&) = delete;
    virtual ~TSVGGradient() = default;

    // The stop list as PGX text: the count, then per stop a space, the
    // offset x 100 rounded, a space and eight upper-case hexadecimal digits:
    // opacity x 255 rounded, then the paint's red, green and blue bytes.
    std::string StopsText() const;

    int units = unitsBoundingBox;
    int spread = spreadPad;
    TAffineMatrix gradientTransform;
    std::vector<TSVGStop> stops;
};

class TSVGLinearGradient : public TSVGGradient {
public:
    TSVGLinearGradient() = default;
    TSVGLinearGradient(const TSVGLinearGradient& other) = default;

    double x1 = 0.0, y1 = 0.0, x2 = 1.0, y2 = 0.0;
};

class TSVGRadialGradient : public TSVGGradient {
public:
    TSVGRadialGradient() = default;
    TSVGRadialGradient(const TSVGRadialGradient& other) = default;

    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5;
};

// The drawing state a path is filled and stroked with. Copyable.
class TDrawState {
public:
    TDrawState() = default;
    TDrawState(const TDrawState&) = default;
    TDrawState& operator=(const TDrawState&) = default;
    ~TDrawState() = default;

    // The line width times the scale factor of the current transform.
    double ScaledLineWidth() const { return lineWidth * matrix.GetScale(); }

    bool fillOn = true;
    std::string fillReference;            // "#id" of a "url(" fill, else empty
    TSVGNode* fillPaintServer = nullptr;  // not owned
    std::string fillPaint;                // colour code
    double fillOpacity = 0.0;
    bool strokeOn = false;
    std::string strokeReference;
    TSVGNode* strokePaintServer = nullptr;  // not owned
    std::string strokePaint;                // colour code
    double lineWidth = 1.0;                 // user units
    double strokeOpacity = 0.0;
    bool evenOdd = false;  // false: nonzero rule
    int lineJoin = 0;      // 0 miter, 1 round, 2 bevel
    int lineCap = 0;       // 0 butt, 1 round, 2 square
    double miterLimit = 4.0;
    std::string markerStart;
    std::string markerEnd;
    std::string markerMid;
    std::string clipPath;
    TAffineMatrix matrix;  // user space to page points
    TAffineMatrix viewportMatrix;
};

#endif
