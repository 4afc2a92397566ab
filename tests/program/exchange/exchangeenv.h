/*
 * Gives each exchange test a fresh event with its own configuration, and makes guest data to
 * import and compare. The fixture copies configuration files from the source tree, loads the
 * import settings and hands the exchange code an ini file it owns; teardown takes back what was
 * handed out before the base class cleans up. Dialogs are answered by a callback that a test sets
 * beforehand. The sample functions work apart from the fixture: guests are generated by index,
 * turned into value lists in column order and joined into CSV text.
 */
#pragma once
// The exchange tests: the shipped configuration, forms, export script and
// maps in a private program folder, English texts, a fake main window with
// the open event, scripted prompts, and a runner that answers the exchange
// dialogs.

#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/datasources.h"
#include "exchange/exchangecommands.h"
#include "exchange/exchangedialogs.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "program/event/eventtestenv.h"
#include "support/program/datasetlines.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include <functional>
#include <memory>
#include <ostream>

// Lets GoogleTest print a QString as readable UTF-8 text when an assertion fails.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

class ExchangeTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        // Tests work on copies, so changing one leaves the source tree alone. LoadImportSettings
        // below is given the path of the copied ovimport.map, so the copying comes first.
        for (const char* f : {"config/menus.xml", "config/listmenus.xml", "config/ovdefaults.ini",
                              "config/xmlimport.map", "config/ovimport.map", "config/templates/process_export.xml"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
        for (const QString& f : QDir(SourceFile("config/forms")).entryList({"*.xml"}))
            WriteFile(program("config/forms/" + f), ReadAll(SourceFile("config/forms/" + f)));
        shippedConfig();
        CreateFieldCatalogues();
        NameAnalysis();
        // Only a raw pointer is handed on, so the fixture has to keep the object alive until
        // TearDown has passed nullptr in its place.
        userIni = std::make_unique<TUTF8IniFile>(userDir.filePath("ovuser.ini"));
        ovexchange::SetImportSettingsFile(userIni.get());
        ovexchange::LoadImportSettings(mainForm.State().ImportData(), userIni.get(), program("config/ovimport.map"));
        mainForm.State().ExportData()->LoadDefaults("EXPORTDATA");
        ovexchange::ReleaseCSVExporter();
        newEvent();
    }
    void TearDown() override
    {
        // These are set through free functions, not members, so they could outlast the fixture; a
        // runner left behind might still refer to locals of a finished test.
        ovexchange::SetExchangeDialogRunner({});
        ovexchange::SetImportSettingsFile(nullptr);
        ovexchange::ReleaseCSVExporter();
        ovexchange::InstallDBManager(nullptr);
        EventTest::TearDown();
    }

    // The exchange dialogs answer through `play`, which gets the dialog.
    void answerDialogs(std::function<int(QDialog&)> play) { ovexchange::SetExchangeDialogRunner(std::move(play)); }
    // The import dialog: its button `action` pressed ("CLOSE_OK", ...).
    void pressInDialogs(const QString& action)
    {
        // The name is captured by value because the runner is called after this function has
        // returned. The cast is unchecked, so the dialog must be a TDynamicPromptForm. If no
        // action has that name, nothing is triggered and the dialog's result is returned as it
        // stands.
        answerDialogs([action](QDialog& d) {
            auto& form = static_cast<TDynamicPromptForm&>(d);
            for (QAction* a : form.DialogActions())
                if (a->objectName() == action)
                    a->trigger();
            return d.result();
        });
    }

    TPersonList* guests() { return event->GuestList(); }

    // A data set's fields as sorted name=value lines.
    static QStringList fieldsOf(TGenericDataSet* ds)
    {
        // Sorting makes two data sets comparable whatever order their fields come in. The pointer
        // is dereferenced, so it must not be null.
        QStringList lines = DataSetLines(*ds);
        lines.sort();
        return lines;
    }

    static void savePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(OV_BINARY_DIR "/pictures");
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }

    std::unique_ptr<TUTF8IniFile> userIni;
};

// Sample guests: `n` of them with every field the round trip carries;
// the values hold commas, quotes, umlauts, line ends and blanks.
struct SampleGuest {
    QString title, first, sur, gender, street, zip, city, country, phone, email, invited, confirmed, code, notes;
};
inline QList<SampleGuest> SampleGuests(int n)
{
    static const char* firsts[] = {"Anna", "Bert", "Jürgen", "Zoë", "Marie-Luise", "O'Neil", "Chloé", "Sven"};
    static const char* surs[] = {"Meyer", "van Dam", "Groß", "Smith, Jr.", "Müller", "\"Ace\" Lee", "Øster", "Nguyễn"};
    QList<SampleGuest> out;
    for (int i = 0; i < n; ++i) {
        SampleGuest g;
        g.title = i % 3 == 0 ? QStringLiteral("Dr.") : QString();
        g.first = QString::fromUtf8(firsts[i % 8]) + QString::number(i);
        // The surname changes after eight guests: index 9 gives "Bert9" and "van Dam", and "Smith,
        // Jr." first appears at index 24. Covering all eight surnames takes n of at least 57.
        g.sur = QString::fromUtf8(surs[(i / 8) % 8]);
        g.gender = i % 2 ? QStringLiteral("FEMALE") : QStringLiteral("MALE");
        g.street = QStringLiteral("Hauptstraße %1").arg(i + 1);
        g.zip = QStringLiteral("%1").arg(10000 + i, 5, 10, QLatin1Char('0'));
        g.city = i % 4 ? QStringLiteral("Köln") : QStringLiteral("Berlin; Mitte");
        g.country = QStringLiteral("DE");
        g.phone = QStringLiteral("+49 (30) %1-0").arg(1000 + i);
        g.email = QStringLiteral("guest%1@example.org").arg(i);
        g.invited = i % 5 ? QStringLiteral("1") : QStringLiteral("0");
        g.confirmed = i % 7 ? QStringLiteral("0") : QStringLiteral("1");
        g.code = QStringLiteral("R%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        g.notes = i % 10 == 0 ? QStringLiteral("needs a ramp,\nvegetarian") : QString();
        out << g;
    }
    return out;
}

inline const QStringList& SampleColumns()
{
    static const QStringList cols = {"TITLE",   "FIRSTNAME", "SURNAME",           "GENDER", "STREET",
                                     "ZIP",     "CITY",      "COUNTRY",           "PHONE",  "EMAIL",
                                     "INVITED", "CONFIRMED", "EVENT_Anmeldecode", "NOTES"};
    return cols;
}

// Follows SampleColumns position for position: the code at index 12 falls under EVENT_Anmeldecode.
// A field added to one must be added to the other at the same place.
inline QStringList SampleValues(const SampleGuest& g)
{
    return {g.title,   g.first, g.sur,   g.gender,  g.street,    g.zip,  g.city,
            g.country, g.phone, g.email, g.invited, g.confirmed, g.code, g.notes};
}

// The guests as a CSV text with a header line.
inline QByteArray SampleCsv(const QList<SampleGuest>& list, QChar sep = u',')
{
    auto quote = [sep](QString v) {
        // Inner quotes are doubled before wrapping, so "Ace" Lee becomes """Ace"" Lee". The
        // separator matters too: Berlin; Mitte is wrapped for a semicolon but not for a comma.
        if (v.contains(sep) || v.contains(u'"') || v.contains(u'\n'))
            v = u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
        return v;
    };
    QString out;
    QStringList header;
    for (const QString& c : SampleColumns())
        header << quote(c);
    out += header.join(sep) + QStringLiteral("\r\n");
    for (const SampleGuest& g : list) {
        QStringList v;
        for (const QString& s : SampleValues(g))
            v << quote(s);
        out += v.join(sep) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}
