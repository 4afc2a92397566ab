// The main window as ov builds it, with the sample event.

#include "program/shell/shellenv.h"
#include "shell/workflow.h"

#include <QApplication>

namespace {

TEST_F(ProgramTest, OpensTheSampleWithEveryModulesWindowsAndCloses)
{
    TOVMainWindow& w = OvWithSample();
    for (const QString& name : {ovwin::GuestList, ovwin::ObjectLibrary, ovwin::SeatList, ovwin::QuickEntry,
                                ovwin::RelationMatrix, ovwin::GuestForm, ovwin::EventForm})
        EXPECT_NE(w.ToolWindow(name), nullptr) << name.toStdString();
    EXPECT_FALSE(w.Document().Modified());
    w.close();
    QApplication::processEvents();
}

} // namespace
