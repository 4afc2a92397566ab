#pragma once
// A main window for tests: owns a program state (its own SYSTEMDATA,
// IMPORTDATA, LOCAL and EXPORTDATA data sets), lets a test set the rest of
// that state through the fields below, and records the calls that would
// change windows. Constructing one installs it (MainForm()) and its state
// (ProgramState()), destroying it restores the previously installed ones.
//
//   TFakeMainForm fake;
//   fake.State().SystemData()->SetField("LANGUAGE", "EN");
//   fake.loading = true;                    // an event file is being read
//   ... code under test ...
//   EXPECT_EQ(fake.calls, QStringList{"ShowDockPanel"});

#include "controls/mainform.h"
#include "foundation/dataset.h"
#include "foundation/programstate.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TEventDataset;
class TEventNotifier;
class TOV_Defaulter;
class TRoleConfig;
class TVerInfo;

// A value of the fake's program state that a test assigns like a plain
// field.
template <class T>
class TStateField {
public:
    TStateField(TProgramState& state, void (TProgramState::*set)(T), T initial)
        : TStateField([&state, set](T value) { (state.*set)(value); }, initial)
    {
    }
    TStateField(std::function<void(T)> set, T initial) : set_(std::move(set)) { *this = initial; }
    TStateField(const TStateField&) = delete;
    TStateField& operator=(T value)
    {
        value_ = value;
        set_(value);
        return *this;
    }
    operator T() const { return value_; }
    T operator->() const { return value_; }

private:
    std::function<void(T)> set_;
    T value_{};
};

class TFakeMainForm : public TOVMainForm {
    // First: the fields below write into it.
    TProgramState state_;

public:
    TFakeMainForm();
    ~TFakeMainForm() override;

    TProgramState& State() { return state_; }

    // What tests set.
    bool loading = false;
    TStateField<int> colorMapColor{state_, &TProgramState::SetColorMapColor, TProgramState::DefaultColorMapColor};
    TStateField<int> blinkCounter{state_, &TProgramState::SetBlinkCounter, 0};
    TEventDataset* event = nullptr;
    TGenericDataSet* eventDataSet = nullptr; // the event as a generic data set
    TGenericDataSet* eventPlan = nullptr;
    TGenericDataSet* eventBudget = nullptr;
    // The program's roles, named by the seats and guests of `event` as the
    // shell's are by those of the open event.
    TStateField<TRoleConfig*> roleConfig{[this](TRoleConfig* roles) { SetProgramRoles(roles); }, nullptr};
    // The notices windows connect to (a TEventNotices the test keeps
    // following its event; nullptr: none).
    TStateField<TEventNotifier*> notices{state_, &TProgramState::SetEventNotices, nullptr};
    TStateField<TOV_Defaulter*> defaulter{state_, &TProgramState::SetDefaulter, nullptr};
    TNamedImageList* actionImages = nullptr;
    TNamedImageList* dbDragImages = nullptr;
    TStateField<TVerInfo*> verInfo{state_, &TProgramState::SetVerInfo, nullptr};
    QString imagePathAnswer; // empty: the picture dialog is cancelled

    // What tests read.
    QStringList calls; // names of window operations called, in order

    QAction* FindAction(const QString& actname) override;
    void AddAction(QAction* action) override;
    QAction* NEWGROUPNAME_VALIDATE() override;

    TNamedImageList* ActionImages() override { return actionImages; }
    TNamedImageList* DBDragImages() override { return dbDragImages; }

    using TOVMainForm::SelectImagePath;
    bool SelectImagePath(QString& path, const QString& startFolder) override;
    bool SelectImagePathMulti(const QString& startFolder, QStringList& files) override;
    void ShowDockPanel(QWidget*, bool, QWidget*) override { calls << QStringLiteral("ShowDockPanel"); }

    const std::vector<std::unique_ptr<QAction>>& actions() const { return actions_; }

private:
    void SetProgramRoles(TRoleConfig* roles);

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    TOVMainForm* previous_ = nullptr;
    TProgramState* previousState_ = nullptr;
    std::vector<std::unique_ptr<QAction>> actions_;
    std::unique_ptr<QAction> validateAction_;
};
