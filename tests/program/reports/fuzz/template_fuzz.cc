// libFuzzer target of the report and form templates (built only on request,
// with a compiler that supports -fsanitize=fuzzer, or replayed from corpus/
// as a test): the input is parsed as a report template and, when it parses,
// run into the built layout library twice, as a preview runs a report
// again; then it is parsed and run as a form program. The program folder
// holds the shipped templates and forms, and a few templates that include
// each other, so that includes of the input find something to read.
//
// Every run must end within its budget of steps and output. The runs take
// smaller budgets than the program's: a step's work is bounded (its
// characters are charged), so a small budget finds what a large one does,
// at a pace at which the fuzzer gets somewhere; an input that still takes
// seconds is a fault.
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_reporttemplate && tests/fuzz_ov_reporttemplate

#include "dynforms/formprogram.h"
#include "event/reportlist.h"
#include "foundation/ovexceptions.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
        for (const char* folder : {"config/templates", "config/forms"}) {
            const QString from = QStringLiteral(OV_SOURCE_DIR "/") + QLatin1String(folder);
            QDirIterator it(from, QDir::Files);
            while (it.hasNext()) {
                const QString file = it.next();
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    Write(programDir.filePath(QLatin1String(folder) + u'/' + it.fileName()), f.readAll());
            }
        }
        // Templates for the includes of the input: one that includes itself
        // and a chain that fans out.
        Write(programDir.filePath("config/forms/SELF_EN.xml"),
              "<root><BLOCK>self</BLOCK><include template=\"SELF\"/><include template=\"SELF\"/></root>");
        for (int level = 1; level <= 4; ++level) {
            QByteArray body = "<root>";
            for (int i = 0; i < 10; ++i)
                body += level < 4 ? QStringLiteral("<include template=\"FAN%1\"/>").arg(level + 1).toUtf8()
                                  : QByteArray("<BLOCK>leaf</BLOCK>");
            Write(programDir.filePath(QStringLiteral("config/forms/FAN%1_EN.xml").arg(level)), body + "</root>");
        }
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    }
};

Environment* g_environment = nullptr;

// The budgets of the fuzzed runs, and the processor time one input may take.
constexpr qint64 kReportSteps = 5000;
constexpr qint64 kFormSteps = 2000;
constexpr double kSecondsPerInput = 3.0;

// A run beyond its budget is a fault.
void RequireWithin(const TTemplateBudget& budget)
{
    if (budget.Used() > budget.Limit() || budget.Output() > budget.OutputLimit())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    g_environment = &environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::clock_t started = std::clock();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Nothing of one input stays for the next: what a run sets lives in the
    // report's settings and the main window's local data.
    g_environment->prompts.clearRecord();
    g_environment->mainForm.State().LocalData()->Clear();
    {
        TOV_Report report{QStringLiteral("fuzz.xml"), QStringLiteral("Fuzz")};
        std::unique_ptr<TOV_Document> doc;
        try {
            doc = TOV_Document::FromText(&g_environment->mainForm.State(), &report, text);
        } catch (const EOvError&) {
        }
        for (int run = 0; doc && run < 2; ++run) {
            doc->Budget().SetLimit(kReportSteps);
            try {
                doc->Execute();
            } catch (const EOvError&) {
                // A missing include ends the run; the next one starts afresh.
            }
            RequireWithin(doc->Budget());
        }
    }
    g_environment->mainForm.State().LocalData()->Clear();
    auto form = TOV_Form::FromText(QString::fromUtf8(text));
    form->Budget().SetLimit(kFormSteps);
    form->Execute(nullptr, &g_environment->mainForm.State());
    RequireWithin(form->Budget());
    if (double(std::clock() - started) / CLOCKS_PER_SEC > kSecondsPerInput)
        std::abort();
    return 0;
}
