// libFuzzer target of the text importer: decoding, splitting into records
// at a separator and quote taken from the input, the checks, and the
// import of what passes into an event (built on request with a compiler
// that supports -fsanitize=fuzzer, or replayed from corpus/ as a test).
#include "event/eventdata.h"
#include "event/fields.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/textimport.h"
#include "platform/folders.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
        InstallEventServices();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    return 0;
}

// The first two bytes choose the separator and the quote; the rest is the
// text. Whatever passes the checks is imported; the import must keep one
// guest per record at most.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar sep = QChar(data[0] ? data[0] : ',');
    const QChar quote = QChar(data[1] ? data[1] : '"');
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const ovexchange::TImportText text = ovexchange::DecodeImportText(bytes, "fuzz.csv");
    if (!text.ok())
        return 0;
    QString error;
    const QList<QStringList> records = ovexchange::ParseRecords(text.lines, sep, quote, &error);
    if (!error.isEmpty() || !ovexchange::CheckRecords(records, false).isEmpty())
        return 0;
    TEventDataset event;
    ovexchange::TTextImportRun run;
    run.lines = ovexchange::JoinRecords(records, sep);
    run.separator = sep;
    run.mapping = "FIRSTNAME,SURNAME,NAME,CITY,NUM_OF_AUTOESCORTS";
    TImportResultData result;
    ovexchange::RunTextImport(event.GuestList(), run, &result);
    if (event.GuestList()->count() > records.size())
        qFatal("more guests than records");
    // What the preview joined splits back into the same values.
    for (int i = 0; i < records.size(); ++i) {
        QString again;
        const QList<QStringList> back = ovexchange::ParseRecords({run.lines[i]}, sep, u'"', &again);
        if (!records[i].join(QString()).contains(u'\n') && (back.size() != 1 || back[0] != records[i]))
            qFatal("a joined record splits differently");
    }
    return 0;
}
