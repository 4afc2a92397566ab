// Every shipped form definition loads in both languages and builds in a bare
// frame without an error; the pictures of the built forms go to pictures/.

#include "formstestenv.h"

#include "dynforms/gridfields.h"
#include "dynforms/promptform.h"

#include <QDirIterator>
#include <QPainter>
#include <QTabWidget>

namespace {

class ShippedFormsTest : public FormsTest {
protected:
    void SetUp() override
    {
        // A copy of the repository's config/ (the forms and the language
        // files) in the test's program folder.
        QDirIterator it(OV_SOURCE_DIR "/config", QDir::Files, QDirIterator::Subdirectories);
        // Paths are taken relative to the source root and not to config/, so the copies keep that
        // folder: config/forms/IMP_CONFIG_EN.xml lands under the same path in programDir.
        const QDir shipped(OV_SOURCE_DIR);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = programDir.filePath(shipped.relativeFilePath(file));
            // QFile::copy creates no folders, so the target's folder has to exist first.
            QDir().mkpath(QFileInfo(copy).absolutePath());
            // The copy also fails when the target already exists, and a failure here ends the
            // set-up before any test body runs.
            ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
        }
        // Closed and opened again only after the copying, so that the settings files are opened
        // with the copies in place.
        CloseProgramSettingsFiles();
        OpenProgramSettingsFiles();
    }

    // Derives the form ids from the English file names in the source folder itself, without
    // subfolders. A form that exists only in another language is therefore not found.
    static QStringList formIds()
    {
        QStringList ids;
        QDirIterator it(OV_SOURCE_DIR "/config/forms", {"*_EN.xml"});
        while (it.hasNext()) {
            const QString path = it.next();
            // Report bodies share the folder; only files whose root is a form are forms.
            QFile file(path);
            // The root is looked for as plain text in the first 200 bytes, without parsing the
            // XML; a file that cannot be opened is passed over as well.
            if (!file.open(QIODevice::ReadOnly) || !file.read(200).contains("<form"))
                continue;
            const QString name = QFileInfo(path).fileName();
            // Cuts the seven characters of "_EN.xml": IMP_CONFIG_EN.xml has 17, which leaves the
            // 10 of IMP_CONFIG.
            ids << name.left(name.size() - 7);
        }
        // The directory iterator promises no order; sorting makes the runs go through the forms
        // alike.
        ids.sort();
        return ids;
    }

    static void savePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(OV_BINARY_DIR "/pictures");
        w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name + ".png", "PNG");
    }
};

TEST_F(ShippedFormsTest, EveryFormBuildsInBothLanguages)
{
    const QStringList ids = formIds();
    // The loops below cover just the ids that were found, so a form that vanished would go
    // unnoticed without this list. Forms beyond the list are allowed and are tested too.
    for (const char* id :
         {"EVENTDATA",     "GUESTDATA",       "PRINTROOM",       "CONFIG",         "NAME_PRINTAREA", "RENAME_OBJECT",
          "RENAME_TABLE",  "SAVE_OBJECT",     "OBJ_PROP",        "GROUPDATA",      "ROLEDATA",       "NEW_GUEST",
          "FACES",         "TICKETING",       "TCK_CONFIG",      "TICKET_COMMENT", "CARDFORMAT",     "RENAME_ROOM",
          "RENAME_REPORT", "SAVE_CARDFORMAT", "SAVE_CARDLAYOUT", "NEW_CARDLAYOUT", "FIELDSEL",       "IMP_CONFIG",
          "EXP_CONFIG",    "ADD_DATABASE",    "MODIFY_DATABASE", "ADD_DBQUERY",    "DBTABLE"})
        EXPECT_TRUE(ids.contains(id)) << id;
    for (const char* lang : {"DE", "EN"}) {
        // The language is set in the system data and switched for the texts; both are done before
        // a form is looked up or built.
        mainForm.State().SystemData()->SetField("LANGUAGE", lang);
        SwitchLanguage(lang);
        for (const QString& id : ids) {
            // The ids come from the English files, so in the DE pass this demands a German
            // definition for each of them. A missing one ends the whole test, not just this form.
            ASSERT_TRUE(QFile::exists(InputFormPath(id))) << id.toStdString() << " " << lang;
            TDynamicPromptForm dialog(&mainForm.State());
            // One set of values serves all the forms, whichever of these fields a form has; it is
            // made anew for each form, so nothing carries over from one dialog to the next.
            TGenericDataSet data;
            data.SetField("EVT_TITLE", "Anna & Ben");
            data.SetField("FIRSTNAME", "Anna");
            data.SetField("SURNAME", "Berger");
            data.SetField("GENDER", "FEMALE");
            data.SetField("ROOMPRT_PRINTTYPE", "SINGLE");
            data.SetField("ROOMPRT_DISPLAY", "CUSTOM");
            data.SetField("ROOMPRT_MARGIN_LEFT", "10mm");
            data.SetField("ROOMPRT_PRINTER", "PDF");
            // The callback gets a name and returns a painter for it. Here the name is ignored, and
            // the painter handed back just writes a centred word into its rectangle.
            dialog.Prepare(id, &data, nullptr, {}, [](const QString&) {
                return [](QPainter& p, const QRect& r, QWidget*) {
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("Preview"));
                };
            });
            TdynamicFrame* frame = dialog.fdynform;
            EXPECT_TRUE(frame->BuildErrors().isEmpty())
                << id.toStdString() << ": " << frame->BuildErrors().join("; ").toStdString();
            EXPECT_FALSE(frame->Pages().empty()) << id.toStdString();
            EXPECT_FALSE(frame->FormCaption().isEmpty()) << id.toStdString();
            // Filling the fields from the data set must not count as a change by the user.
            EXPECT_FALSE(frame->IsModified()) << id.toStdString();
            // Every page fits the frame without scrolling.
            for (TFormPage* page : frame->Pages()) {
                // The width is held against the frame's present width, the height against the
                // largest size the frame may take.
                EXPECT_LE(page->width(), frame->width()) << id.toStdString();
                EXPECT_LE(page->height(), frame->MaxSize().height()) << id.toStdString();
            }
            dialog.show();
            // Each tab is brought to the front before the grab, since the picture shows the
            // current page alone. Tab i is taken to belong to Pages()[i].
            for (int i = 0; i < frame->PageControl()->count(); ++i) {
                frame->PageControl()->setCurrentIndex(i);
                // The page id is added only when there are several tabs, to keep their pictures
                // apart: a one-tab NAME_PRINTAREA in DE gives form_NAME_PRINTAREA_DE.png.
                const QString page = frame->PageControl()->count() > 1 ? "_" + frame->Pages()[i]->Id() : QString();
                savePicture(dialog, "form_" + id + "_" + lang + page);
            }
        }
    }
}

// The import, export and data source dialogs find the fields they rely on.
TEST_F(ShippedFormsTest, ImportAndDataSourceFormsHoldTheirDialogsFields)
{
    // Maps a form id to the field ids and the field types expected there. Fields a form has beyond
    // these are not checked, so a form may grow without a change here, while renaming or retyping
    // a listed field fails the test.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, TFormFieldType>>>> needs = {
        {"IMP_CONFIG",
         {{"IMP_COLMAPPING", fftImportGrid},
          {"IMP_GROUPCOLMAPPING", fftImportGrid},
          {"IMP_FIELDSEP", fftCombo},
          {"IMP_GROUPFIELDSEP", fftCombo},
          {"IMP_IGNOREFIRST", fftCheck},
          {"IMP_GROUPIGNOREFIRST", fftCheck},
          {"IMP_GENERATEESCORTS", fftCheck},
          {"CLOSE_OK", fftButton},
          {"CLOSE_OK_GROUP", fftButton},
          {"CLOSE_CANCEL", fftButton}}},
        {"EXP_CONFIG", {{"EXP_FIELDSEP", fftCombo}, {"EXP_FIELDQUOTE", fftCombo}, {"CLOSE_OK", fftButton}}},
        {"ADD_DATABASE",
         {{"DB_NAME", fftText},
          {"DB_TYPE", fftCombo},
          {"DB_CONNECTSTRING", fftBlock},
          {"SELECT_DATASOURCE", fftButton},
          {"CONFIG_DATASET", fftButton}}},
        {"MODIFY_DATABASE", {{"DB_NAME", fftText}, {"DB_CONNECTSTRING", fftBlock}, {"CONFIG_DATASOURCE", fftButton}}},
        {"ADD_DBQUERY", {{"DB_QUERY_NAME", fftText}, {"DB_DATASET_SQL", fftBlock}}},
        {"DBTABLE",
         {{"DB_DATASET_NAME", fftCombo},
          {"DB_DATASET_FIELDMAP", fftFieldMap},
          {"DB_DATASET_SQL", fftBlock},
          {"DB_DATASET_SQL_RESULT", fftBlock},
          {"DB_TEST_QUERY", fftButton},
          {"DB_ADD_QUERY", fftButton},
          {"APPLY_BUTTON", fftButton}}},
        {"FIELDSEL", {{"FSEL_FIELDS", fftFieldSel}, {"CLOSE_OK", fftButton}, {"CLOSE_CANCEL", fftButton}}}};
    for (const char* lang : {"DE", "EN"}) {
        mainForm.State().SystemData()->SetField("LANGUAGE", lang);
        SwitchLanguage(lang);
        for (const auto& [id, fields] : needs) {
            // A frame of its own for each form, built without a data set: the fields must come
            // from the definition alone.
            TdynamicFrame frame(&mainForm.State());
            frame.LoadForm2(id);
            frame.BuildForm();
            for (const auto& [fid, type] : fields) {
                TFormField* f = frame.GetField(fid);
                // Fatal, because the pointer is used on the next line; a wrong type is only
                // recorded, and the remaining fields are still checked.
                ASSERT_NE(f, nullptr) << id << " " << lang << " " << fid;
                EXPECT_EQ(f->Type(), type) << id << " " << lang << " " << fid;
            }
            // The id is a const char*, so it is wrapped in a QString to compare the text and not
            // the pointers.
            if (QString(id) == "IMP_CONFIG") {
                // Both grids have the same field type and pass the table alike; only their mode
                // tells the group columns from the person columns. The loop above has already
                // established that the two fields exist.
                auto* group = static_cast<TFormField_ImportGrid*>(frame.GetField("IMP_GROUPCOLMAPPING"));
                EXPECT_EQ(group->fGridMode, gmGroup);
                EXPECT_EQ(static_cast<TFormField_ImportGrid*>(frame.GetField("IMP_COLMAPPING"))->fGridMode, gmPerson);
            }
        }
    }
}

} // namespace
