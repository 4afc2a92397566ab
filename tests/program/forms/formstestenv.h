#pragma once
// A private program folder whose config/forms holds the definitions a test
// writes, a private user folder, a fake main window (its LOCAL data set holds
// the template variables) and a scripted prompt service. English texts.

#include "dynforms/dynframe.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "support/program/fakemainform.h"
#include "support/program/formfile.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class FormsTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;

    FormsTest()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config/forms");
        mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
    }
    ~FormsTest() override
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
    }

    // config/<name>: written into the private program folder.
    void writeConfig(const QString& name, const QString& text)
    {
        QFile f(programDir.filePath("config/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The form's definition file for the current language.
    void writeForm(const QString& formId, const QString& text)
    {
        ASSERT_TRUE(WriteFormFile(programDir.path(), formId, text));
    }

    // A frame built from a form definition text, read from the form's file
    // as the program reads it.
    std::unique_ptr<TdynamicFrame> build(const QString& text, const QString& formId = "TEST")
    {
        auto frame = std::make_unique<TdynamicFrame>(&mainForm.State());
        writeForm(formId, text);
        frame->LoadForm2(formId);
        frame->BuildForm();
        frame->FitSize();
        return frame;
    }
};

// A widget's picture into the build folder's pictures/.
inline void SaveFormPicture(QWidget& w, const QString& name)
{
    QDir().mkpath(OV_BINARY_DIR "/pictures");
    w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name + ".png", "PNG");
}
