// libFuzzer target of the text importer: decoding, splitting into records
// at a separator and quote taken from the input, the checks, and the
// import of what passes into an event (built on request with a compiler
// that supports -fsanitize=fuzzer, or replayed from corpus/ as a test).
#include "event/eventdata.h"
#include "event/fields.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "exchange/textimport.h"
#include "platform/folders.h"
#include "rooms/guest.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The program's state, made once: every input is imported into the same
// event, which is emptied again after it.
struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    std::unique_ptr<TEventDataset> event;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
        InstallEventServices();
        event = std::make_unique<TEventDataset>(ProgramRoleConfig());
    }
};

Environment* env = nullptr;

// The most members a group import of one input makes.
constexpr qint64 kMembersMade = 200;

// Leaves the event without the guests and groups an input made.
struct Emptied {
    TEventDataset& event;
    ~Emptied()
    {
        event.GuestList()->Clear();
        event.GroupList()->Clear();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    env = &environment;
    return 0;
}

// The first two bytes choose the separator and the quote; the rest is the
// text. Whatever passes the checks is imported; the import keeps within
// what it planned and makes one guest per record at most (no escorts are
// asked for).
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
    QList<int> firstLines;
    const QList<QStringList> records = ovexchange::ParseRecords(text.lines, sep, quote, &error, &firstLines);
    for (const QStringList& r : records)
        if (r.size() > ovexchange::MaxImportColumns)
            qFatal("a record past the column cap");
    if (firstLines.size() != records.size())
        qFatal("a record without its line");
    ovexchange::TTextImportRun run;
    run.records = records;
    run.columns = {"FIRSTNAME", "SURNAME", "NAME", "GROUPID", "GENDER", "EVENTROLE", "NUM_OF_AUTOESCORTS", "AGE"};
    const QList<ovexchange::TFieldRange> ranges = {{"AGE", 0, 130, false}};
    if (!error.isEmpty() || !ovexchange::CheckRecords(records, run.columns, false, &firstLines).isEmpty() ||
        !ovexchange::CheckFieldRanges(records, run.columns, false, &firstLines, ranges).isEmpty() ||
        !ovexchange::CheckPlannedGuests(run).isEmpty())
        return 0;
    TEventDataset& event = *env->event;
    const Emptied afterwards{event};
    if (event.GuestList()->count() != 0 || event.GroupList()->count() != 0)
        qFatal("an input began with the guests of another");
    TImportResultData result;
    ovexchange::RunTextImport(event.GuestList(), run, &result);
    if (event.GuestList()->count() > records.size() || event.GuestList()->count() > ovexchange::PlannedGuests(run))
        qFatal("more guests than records");
    // Groups named by the records hold the guests that name them; an age
    // that passed the check is one the quick entry takes.
    for (int i = 0; i < event.GuestList()->count(); ++i) {
        TOV_Guest* g = event.GuestList()->GuestAt(i);
        if (!g->GuestData()->GetField("GROUPID").trimmed().isEmpty() && !g->Group())
            qFatal("a guest outside the group it names");
        const QString age = g->GuestData()->GetField("AGE").trimmed();
        bool number = false;
        const double years = QString(age).replace(u',', u'.').toDouble(&number);
        if (!age.isEmpty() && (!number || years < 0 || years > 130 || years != int(years)))
            qFatal("an age outside its range came in");
    }
    // The group import keeps its counts within the cap. A plan of more
    // members than a few lines of text ask for is only planned: a short
    // input that asks for the most members the cap allows would make each
    // run take as long as thousands of others, and what it makes is counted
    // alike.
    run.groups = true;
    run.columns = {"GROUPNAME", "NUM_OF_GROUPMIXED", "NUM_OF_GROUPMALES"};
    if (!ovexchange::CheckPlannedGuests(run).isEmpty() || ovexchange::PlannedGuests(run) > kMembersMade)
        return 0;
    const int before = event.GuestList()->count();
    ovexchange::RunTextImport(event.GuestList(), run, &result);
    if (event.GuestList()->count() - before > ovexchange::PlannedGuests(run))
        qFatal("a group import past its plan");
    return 0;
}
