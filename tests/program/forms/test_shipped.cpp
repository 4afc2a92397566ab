// Every shipped form definition loads in both languages and builds in a bare
// frame without an error; the pictures of the built forms go to pictures/.

#include "formstestenv.h"

#include "dynforms/promptform.h"

#include <QDirIterator>
#include <QPainter>
#include <QTabWidget>

namespace {

class ShippedFormsTest : public FormsTest {
protected:
    void SetUp() override
    {
        // The repository's program folder: config/forms and the language files.
        ov::SetProgramFolder(OV_SOURCE_DIR);
        CloseProgramSettingsFiles();
        OpenProgramSettingsFiles();
    }

    static QStringList formIds()
    {
        QStringList ids;
        QDirIterator it(OV_SOURCE_DIR "/config/forms", {"*_EN.xml"});
        while (it.hasNext()) {
            const QString path = it.next();
            // Report bodies share the folder; only files whose root is a form are forms.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || !file.read(200).contains("<form"))
                continue;
            const QString name = QFileInfo(path).fileName();
            ids << name.left(name.size() - 7);
        }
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
    for (const char* id :
         {"EVENTDATA",     "GUESTDATA",       "PRINTROOM",       "CONFIG",         "NAME_PRINTAREA", "RENAME_OBJECT",
          "RENAME_TABLE",  "SAVE_OBJECT",     "OBJ_PROP",        "GROUPDATA",      "ROLEDATA",       "NEW_GUEST",
          "FACES",         "TICKETING",       "TCK_CONFIG",      "TICKET_COMMENT", "CARDFORMAT",     "RENAME_ROOM",
          "RENAME_REPORT", "SAVE_CARDFORMAT", "SAVE_CARDLAYOUT", "NEW_CARDLAYOUT"})
        EXPECT_TRUE(ids.contains(id)) << id;
    for (const char* lang : {"DE", "EN"}) {
        mainForm.FSystemData()->SetField("LANGUAGE", lang);
        SwitchLanguage(lang);
        for (const QString& id : ids) {
            ASSERT_TRUE(QFile::exists(InputFormPath(id))) << id.toStdString() << " " << lang;
            TDynamicPromptForm dialog;
            TGenericDataSet data;
            data.SetField("EVT_TITLE", "Anna & Ben");
            data.SetField("FIRSTNAME", "Anna");
            data.SetField("SURNAME", "Berger");
            data.SetField("GENDER", "FEMALE");
            data.SetField("ROOMPRT_PRINTTYPE", "SINGLE");
            data.SetField("ROOMPRT_DISPLAY", "CUSTOM");
            data.SetField("ROOMPRT_MARGIN_LEFT", "10mm");
            data.SetField("ROOMPRT_PRINTER", "PDF");
            dialog.Prepare(id, &data, nullptr, {}, [](const QString&) {
                return [](QPainter& p, const QRect& r, TdynamicFrame*) {
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("Preview"));
                };
            });
            TdynamicFrame* frame = dialog.fdynform;
            EXPECT_TRUE(frame->BuildErrors().isEmpty())
                << id.toStdString() << ": " << frame->BuildErrors().join("; ").toStdString();
            EXPECT_FALSE(frame->Pages().empty()) << id.toStdString();
            EXPECT_FALSE(frame->FormCaption().isEmpty()) << id.toStdString();
            EXPECT_FALSE(frame->IsModified()) << id.toStdString();
            // Every page fits the frame without scrolling.
            for (TFormPage* page : frame->Pages()) {
                EXPECT_LE(page->width(), frame->width()) << id.toStdString();
                EXPECT_LE(page->height(), frame->MaxSize().height()) << id.toStdString();
            }
            dialog.show();
            for (int i = 0; i < frame->PageControl()->count(); ++i) {
                frame->PageControl()->setCurrentIndex(i);
                const QString page = frame->PageControl()->count() > 1 ? "_" + frame->Pages()[i]->Id() : QString();
                savePicture(dialog, "form_" + id + "_" + lang + page);
            }
        }
    }
}

} // namespace
