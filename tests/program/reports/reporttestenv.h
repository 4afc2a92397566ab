#pragma once
// What the report tests share: the binding pointed at the built library,
// template runs and the texts of a PGX page.

#include "program/event/eventtestenv.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"

#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

inline void UseBuiltLayoutLibrary() { OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1")); }

// The drawn texts (T records) of PGX lines, in order.
inline QStringList PgxTexts(const QStringList& pgx)
{
    static const QRegularExpression re(QStringLiteral("^T -?\\d+ -?\\d+ (.*)$"));
    QStringList texts;
    for (const QString& line : pgx)
        if (const auto m = re.match(line); m.hasMatch())
            texts << m.captured(1);
    return texts;
}

inline QByteArray ReportTemplate(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_REPORT>\n"
                      "<PAGE_STYLE page-width=\"210mm\" page-height=\"297mm\"/>\n") +
        body + "\n</OV_REPORT>\n";
}

// The library's error list, emptied.
inline QString TakeLibraryErrors() { return QString::fromUtf8(OVLayoutDLL().getproperty(0, "ERRORLIST")); }

// Mean absolute difference of two pictures of the same size, 0..255.
// Both are first reduced to an eighth of their size, so that a line drawn
// half a pixel apart by another rasteriser counts little.
inline double MeanDifference(const QImage& a, const QImage& b)
{
    const QSize small = a.size() / 8;
    const QImage x = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const uchar* p = x.constScanLine(r);
        const uchar* q = y.constScanLine(r);
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(int(p[c]) - int(q[c]));
    }
    return sum / (double(x.width()) * x.height());
}

inline QString PicturesFolder()
{
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    return dir;
}

// The sample event open, with the shipped templates, forms, pictures and
// table tiles in the program folder and the built layout library.
class SampleEventReportTest : public EventTest {
protected:
    SampleEventReportTest() { UseBuiltLayoutLibrary(); }
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        for (const char* folder : {"config/templates", "config/forms", "tables", "images"}) {
            QDirIterator it(SourceFile(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                WriteFile(program(QString::fromLatin1(folder) + u'/' + QDir(SourceFile(folder)).relativeFilePath(file)),
                          ReadAll(file));
            }
        }
        CreateFieldCatalogues();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
    }
};
