#pragma once
// Faces built from layers: a face type (FACE_M, FACE_F, ...) names up to ten
// layer strips in section "FaceLayers" of the program configuration (key
// <type>_LAYER_<n>), picture files in the role pictures folder holding
// 60 x 60 variants side by side. A face code such as FACE_M_0123000000 names
// the type and, one character per layer, the variant chosen: "0".."9" for 0
// to 9, "A".."Z" and "[" for 10 to 36, "a" onward for 37 and above.
//
// The face builder's data set holds FACETYPE_SEL, TRACK1..TRACK10 and
// FACE_NAME.

#include "event/roleimage.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

class QPainter;
class QPoint;

class TGenericDataSet;

inline constexpr int FaceCellSize = 60;
inline constexpr int FaceLayerCount = 10;

// The character of a variant, and the variant of a character.
QChar FaceVariantChar(int variant);
int FaceVariantOf(QChar c);

struct TFaceCode {
    QString faceType;      // e.g. FACE_M
    QVector<int> variants; // one per layer, layer 1 first
};
// Splits a face code: with exactly one underscore the prefix is FACE (so
// M_01 is FACE_M with variants 0 and 1).
TFaceCode SplitFaceCode(const QString& code);

class TFaceFactory : public IFaceFactory {
public:
    // Loads the strips of a face type (cached by file name for the run, a
    // missing file included).
    void SetFaceType(const QString& facetypename);
    const QString& FaceType() const { return FFacetypeName; }
    // The strip of layer i (1..10) of the current face type; null when none.
    QImage GetLayerImage(int i) const;
    // The number of variants of layer i (0 when it has no strip).
    int LayerVariants(int i) const;

    // The 60 x 60 picture of a face code.
    QImage makeImage(const QString& name) override;
    // FACETYPE_SEL, then TRACK1.. of as many layers as the code has.
    bool FillConstructData(const QString& name, TGenericDataSet* dataset) override;
    // The code of the face builder's data set: type, "_", ten variants.
    static QString BuildFaceName(TGenericDataSet* data);
    // Draws the layers' cells for `variants` at `at` (layer 1 first).
    void DrawFace(QPainter& painter, const QPoint& at, const QVector<int>& variants) const;

private:
    QHash<QString, QImage> FLayerImages; // by path, for the whole run
    QHash<int, QImage> FLayerMap;        // the current type's strips by layer
    QString FFacetypeName;
};

// The program's face factory (installed as the role pictures' face maker
// by InstallFaceFactory).
TFaceFactory& ProgramFaceFactory();
void InstallFaceFactory();
