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
    void writeForm(const QString& formId, const QString& text) { writeConfig("forms/" + formId + "_EN.xml", text); }

    // A frame built from a form definition text.
    std::unique_ptr<TdynamicFrame> build(const QString& text, const QString& formId = "TEST")
    {
        auto frame = std::make_unique<TdynamicFrame>(&mainForm.State());
        frame->LoadFormText(formId, text);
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
