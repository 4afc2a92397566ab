// The binding loads the built library, calls its exports and reports a
// missing library once per call, naming the file.

#include "platform/prompts.h"
#include "reports/ovlayoutdll.h"
#include "support/program/reportdocument.h"
#include "support/prompts/scriptedprompts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// These tests drive TOVLayoutDLL against the built shared library: first without it, then through
// a whole report document and through the text conversion and matching calls. Each test makes its
// own binding and sets the library path before the first call, since the calls themselves trigger
// loading. Handles follow one pattern throughout: create, check for non-zero, use, then close or
// destroy.
const QString kBuiltLibrary = QStringLiteral(OV_BIN_DIR "/libovlayout.so.1");

int gInitCalls = 0;
void CountInit(TOVLayoutDLL*) { ++gInitCalls; }

} // namespace

TEST(LayoutBinding, MissingLibraryIsReportedAtEachCallAndLoadedOnceItIsThere)
{
    ov::ScriptedPromptService prompts;
    prompts.queueMessage(ov::mrOk);
    prompts.queueMessage(ov::mrOk);
    TOVLayoutDLL dll;
    // The counter is shared by the whole file, so it is reset before the hook is attached.
    gInitCalls = 0;
    dll.OnInitialize = CountInit;
    dll.SetLibraryPath(QStringLiteral("/nonexistent/folder/libovlayout.so.1"));

    EXPECT_EQ(dll.doc_create("a", "PGX"), 0u);
    EXPECT_EQ(dll.ErrorState(), dllInitFailure);
    EXPECT_FALSE(dll.icu_regex_match(1, "x"));
    // Two failed calls, doc_create and icu_regex_match, give two messages, matching the two
    // answers queued above. The assertion stops the test before at(0) could index an empty list.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages().at(0).text.contains("/nonexistent/folder/libovlayout.so.1"));
    EXPECT_EQ(gInitCalls, 0);

    dll.SetLibraryPath(kBuiltLibrary);
    // A new path is enough to recover from dllInitFailure: this call loads the library and runs
    // the hook once, and doc_destroy below does not run it again.
    const lyt_dochandle h = dll.doc_create("a", "PGX");
    EXPECT_NE(h, 0u);
    EXPECT_EQ(dll.ErrorState(), dllOk);
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(dll.doc_destroy(h), 0);
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(prompts.messages().size(), 2);
    // The version as numbers joined by points.
    EXPECT_TRUE(QRegularExpression("^[0-9]+(\\.[0-9]+)+$").match(dll.DLLVersion()).hasMatch())
        << dll.DLLVersion().toStdString();
}

TEST(LayoutBinding, ReportDocumentGivesPgxThroughTheTwoStepBuffer)
{
    TOVLayoutDLL dll;
    dll.SetLibraryPath(kBuiltLibrary);
    const lyt_dochandle h = NewA4ReportDocument(dll);
    ASSERT_NE(h, 0u);
    dll.rpt_startelement(h, "BLOCK");
    EXPECT_EQ(dll.rpt_printtext(h, QString()), 0);
    dll.rpt_printtext(h, QStringLiteral("Grüße"));
    dll.rpt_endelement(h, "BLOCK");
    int size = 0;
    // With no buffer and size 0 the call fails but writes the needed size into size, which then
    // dimensions the buffer for the second call.
    EXPECT_EQ(dll.doc_output2buf(h, nullptr, size), LYT_BUFFER_TOO_SMALL);
    ASSERT_GT(size, 0);
    QByteArray buf(size, '\0');
    EXPECT_EQ(dll.doc_output2buf(h, buf.data(), size), 0);
    dll.doc_destroy(h);
    EXPECT_TRUE(buf.startsWith("V 1.0")) << buf.left(40).toStdString();
    EXPECT_TRUE(QString::fromUtf8(buf).contains(QStringLiteral("Grüße")));
    EXPECT_TRUE(dll.getproperty(0, "ERRORLIST").isEmpty()) << dll.getproperty(0, "ERRORLIST").toStdString();
}

TEST(LayoutBinding, TransliterationResultsOfAnyLengthAreDelivered)
{
    TOVLayoutDLL dll;
    dll.SetLibraryPath(kBuiltLibrary);
    const icu_handle t = dll.icu_translit_create(QStringLiteral("Latin-ASCII"), QString());
    ASSERT_NE(t, 0u);
    // Length 1 is the accented letter alone. Each input ends in it, so a result cut short would
    // lose the final "e".
    for (int len : {1, 199, 200, 1000}) {
        const QString in = QString(len - 1, QChar(u'a')) + QChar(u'é');
        QString out;
        EXPECT_EQ(dll.icu_translit_exec(t, in, out), 0) << len;
        EXPECT_EQ(out, QString(len - 1, QChar(u'a')) + u'e') << len;
    }
    dll.icu_translit_close(t);
    // The old text shows that a failed call empties the output.
    QString out = QStringLiteral("old");
    EXPECT_EQ(dll.icu_translit_exec(0, QStringLiteral("x"), out), -1);
    EXPECT_TRUE(out.isEmpty());

    const icu_handle r = dll.icu_regex_create(QStringLiteral("M[a-z]+er"), 0);
    ASSERT_NE(r, 0u);
    EXPECT_TRUE(dll.icu_regex_match(r, QStringLiteral("Müller").replace(u'ü', u'u')));
    EXPECT_FALSE(dll.icu_regex_match(r, QStringLiteral("Schmidt")));
    EXPECT_FALSE(dll.icu_regex_match(0, QStringLiteral("Muller")));
    dll.icu_regex_close(r);
}
