#pragma once
// What the report tests share: the binding pointed at the built library,
// template runs and the texts of a PGX page.

#include "program/event/eventtestenv.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"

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
