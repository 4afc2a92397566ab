#pragma once
// Drawing helpers shared by the picture generator's tile and system-picture
// painters. Everything is drawn with vector shapes (no text), so the output
// depends only on Qt's raster engine, not on the fonts of the machine.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>

class QPainter;

namespace artwork {

// A transparent 32-bit ARGB canvas.
QImage NewCanvas(int width, int height);

// Paints a soft shadow of `shape` (in canvas coordinates) onto `canvas`:
// the shape moved by `offset`, blurred by about `blur` pixels, black at
// `alpha`. The shape may reach past the canvas; the blur sees that part too,
// so tiles that continue one another stay seamless.
void DropShadow(QImage& canvas, const QPainterPath& shape, QPointF offset, int blur, int alpha);

// A fixed pseudo-random sequence, so repeated runs draw the same pictures.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    double Next(); // 0 <= value < 1
private:
    std::uint32_t state_;
};

// Writes the pictures below one images folder and counts failures.
class Output {
public:
    explicit Output(QString imagesFolder) : root_(std::move(imagesFolder)) {}
    void Write(const QString& relativePath, const QImage& image);
    int Written() const { return written_; }
    int Failed() const { return failed_; }

private:
    QString root_;
    int written_ = 0;
    int failed_ = 0;
};

void DrawTableStyles(Output& out);
void DrawSystemPictures(Output& out);
void DrawShellPictures(Output& out);
void DrawRolePictures(Output& out);
void DrawObjectPictures(Output& out);
void DrawFaceLayers(Output& out);

} // namespace artwork
