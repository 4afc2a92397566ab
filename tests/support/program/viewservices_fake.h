#pragma once
// Recording fakes of the room window and its canvas for tests.
//
//   TFakeTableView view;
//   fake.tableView = &view;            // TFakeMainForm::GetTableView gives it
//   room->AddView();
//   EXPECT_EQ(view.calls, QStringList{"SetRoom", "SetCaption", "FitSize"});

#include "rooms/viewservices.h"

#include <QStringList>

class TFakeViewControl : public TOV_ViewControl {
public:
    QStringList calls;
    TOV_Object* objectAtPoint = nullptr; // what ObjectAtPoint answers
    TOV_Object* blinkObject = nullptr;
    TOV_Object* scrolledTo = nullptr;
    TOV_Group* objTree = nullptr;

    TOV_Object* ObjectAtPoint(const TPoint&) override
    {
        calls << QStringLiteral("ObjectAtPoint");
        return objectAtPoint;
    }
    void FitSize() override { calls << QStringLiteral("FitSize"); }
    void ScrollIntoView(TOV_Object* obj) override
    {
        calls << QStringLiteral("ScrollIntoView");
        scrolledTo = obj;
    }
    void SetBlinkObject(TOV_Object* obj) override;
    void Invalidate() override { calls << QStringLiteral("Invalidate"); }
    void SetObjTree(TOV_Group* tree) override
    {
        calls << QStringLiteral("SetObjTree");
        objTree = tree;
    }
    void ClearSelection() override { calls << QStringLiteral("ClearSelection"); }
};

// A room window that behaves as the real one towards the room root: SetRoom
// unregisters it from the room it showed before.
class TFakeTableView : public TTableView {
public:
    TFakeTableView() = default;
    ~TFakeTableView() override;

    QStringList calls; // window calls in order (canvas calls are in canvas.calls)
    TFakeViewControl canvas;
    TOV_Group* room = nullptr;
    QString caption;
    int treeChanges = 0;

    TOV_ViewControl* ViewControl() override { return &canvas; }
    void SetRoom(TOV_Group* newroom) override;
    void TreeChanged() override;
    void UpdateFormUIL() override { calls << QStringLiteral("UpdateFormUIL"); }
    void UpdateFormColors() override { calls << QStringLiteral("UpdateFormColors"); }
    void UpdateCaption() override { calls << QStringLiteral("UpdateCaption"); }
    void SetCaption(const QString& text) override
    {
        calls << QStringLiteral("SetCaption");
        caption = text;
    }
    void InvalidateRulers() override { calls << QStringLiteral("InvalidateRulers"); }
    void Release() override { calls << QStringLiteral("Release"); }
};
