#pragma once
// The guest lists built offscreen over the sample event: the shipped
// configuration, language, filters and menus in a private program folder,
// English texts, scripted prompts and a fake main window.

#include "event/filterset.h"
#include "event/personlist.h"
#include "foundation/inifile.h"
#include "guestui/guesttreeframe.h"
#include "guestui/programwindows.h"
#include "program/event/eventtestenv.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QWidget>

#include <memory>

class GuestUiTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        for (const char* f : {"config/filters.xml", "config/listmenus.xml"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
        shippedConfig();
        CreateFieldCatalogues();
        filters = std::make_unique<TOV_FilterSet>(program(QStringLiteral("config/filters.xml")));
    }
    void TearDown() override
    {
        frame.reset();
        filters.reset();
        EventTest::TearDown();
    }

    TEventDataset* openSample() { return open(ReadAll(SourceFile("examples/sample_wedding.ove"))); }

    TGuestTreeviewFrame& makeFrame(IProgramWindows* windows = nullptr)
    {
        frame = std::make_unique<TGuestTreeviewFrame>(&mainForm.State(), filters.get(), nullptr, false, windows);
        frame->resize(800, 600);
        return *frame;
    }

    // Top-level and child nodes that the view shows.
    static int visibleGuestRows(TBaseTreeviewFrame& f)
    {
        int n = 0;
        for (TTreeNode* node : f.Model()->AllNodes())
            if (node->Guest() && !node->hidden && !(node->parent && node->parent->hidden))
                ++n;
        return n;
    }

    static void savePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(OV_BINARY_DIR "/pictures");
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }

    std::unique_ptr<TOV_FilterSet> filters;
    std::unique_ptr<TGuestTreeviewFrame> frame;
};
