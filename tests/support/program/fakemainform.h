#pragma once
// A main window for tests: owns its own SYSTEMDATA, IMPORTDATA, LOCAL and
// EXPORTDATA data sets, lets a test set the rest, and records the calls that
// would change windows. Constructing one installs it (MainForm()), destroying
// it restores the previously installed one.
//
//   TFakeMainForm fake;
//   fake.FSystemData()->SetField("LANGUAGE", "EN");
//   fake.loading = true;                    // an event file is being read
//   ... code under test ...
//   EXPECT_EQ(fake.calls, QStringList{"ShowDockPanel"});

#include "foundation/dataset.h"
#include "foundation/mainform.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class TFakeMainForm : public TOVMainForm {
public:
    TFakeMainForm();
    ~TFakeMainForm() override;

    // What tests set.
    bool loading = false;
    int colorMapColor = 0x00F0E2E2;
    int blinkCounter = 0;
    TEventDataset* event = nullptr;
    TGenericDataSet* eventDataSet = nullptr; // the event as a generic data set
    TGenericDataSet* eventPlan = nullptr;
    TGenericDataSet* eventBudget = nullptr;
    TRoleConfig* roleConfig = nullptr;
    // The notices windows connect to (a TEventNotices the test keeps
    // following its event; nullptr: none).
    TEventNotifier* notices = nullptr;
    TOV_Defaulter* defaulter = nullptr;
    TNamedImageList* actionImages = nullptr;
    TNamedImageList* dbDragImages = nullptr;
    TVerInfo* verInfo = nullptr;
    QString imagePathAnswer; // empty: the picture dialog is cancelled

    // What tests read.
    QStringList calls; // names of window operations called, in order
    QList<TUILAction*> languageExecuted;

    TGenericDataSet* FSystemData() override { return &system_; }
    TGenericDataSet* FImportData() override { return &import_; }
    TGenericDataSet* FLocalData() override { return &local_; }
    TGenericDataSet* FExportData() override { return &export_; }
    TEventDataset* FEventData() override { return event; }
    TGenericDataSet* EventDataSet() override { return eventDataSet; }
    TGenericDataSet* EventPlanData() override { return eventPlan; }
    TGenericDataSet* EventBudgetData() override { return eventBudget; }

    bool FLoading() const override { return loading; }

    TRoleConfig* RoleConfig() override { return roleConfig; }
    TEventNotifier* EventNotices() override { return notices; }
    TOV_Defaulter* FDefaulter() override { return defaulter; }
    int OV_ColorMapColor() const override { return colorMapColor; }
    TVerInfo* VerInfo1() override { return verInfo; }

    QAction* FindAction(const QString& actname) override;
    void AddAction(QAction* action) override;
    void LanguageChangeExecute(TUILAction* action) override;
    void LanguageChangeUpdate(TUILAction* action) override;
    QAction* NEWGROUPNAME_VALIDATE() override;

    TNamedImageList* ActionImages() override { return actionImages; }
    TNamedImageList* DBDragImages() override { return dbDragImages; }

    using TOVMainForm::SelectImagePath;
    bool SelectImagePath(QString& path, const QString& startFolder) override;
    bool SelectImagePathMulti(const QString& startFolder, QStringList& files) override;
    void ShowDockPanel(QWidget*, bool, QWidget*) override { calls << QStringLiteral("ShowDockPanel"); }
    int BlinkCounter() const override { return blinkCounter; }

    const std::vector<std::unique_ptr<QAction>>& actions() const { return actions_; }

private:
    TOVMainForm* previous_ = nullptr;
    TGenericDataSet system_;
    TGenericDataSet import_;
    TGenericDataSet local_;
    TGenericDataSet export_;
    std::vector<std::unique_ptr<QAction>> actions_;
    std::unique_ptr<QAction> validateAction_;
};
