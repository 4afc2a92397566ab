#pragma once
// The dynamic frame: loads a form definition by form id, builds it into
// pages of fields and static items, binds it to a generic data set and edits
// a private copy (LocalFormData) that goes back to the bound data set only on
// apply.
//
//   TdynamicFrame frame(parent);
//   frame.LoadForm2("EVENTDATA");
//   frame.BuildForm();
//   frame.FitSize();
//   frame.SetDataSet(&data);
//   ...
//   frame.ApplyData()->trigger();
//
// A form builds in a bare frame (no host window needed); the main window's
// services are those the frame's maker hands it (SetMainWindow), if any.

#include "dynforms/formfield.h"
#include "dynforms/formprogram.h"
#include "foundation/objectref.h"
#include "foundation/refvariant.h"
#include "platform/prompts.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QPainter;
class QScrollArea;
class QTabWidget;
class TGenericDataSet;
class TOVMainForm;
class TProgramState;

// ---- Layout items ---------------------------------------------------------------

struct TLayoutItem {
    enum Kind { Text, Image, Bevel, Space, Position, Command, Field };
    explicit TLayoutItem(Kind k) : kind(k) {}
    Kind kind;
    QPoint pos;
    // Text
    QString text;
    QFont font;
    // Image
    QImage image;
    // Bevel
    int width = 0;
    int height = 0;
    QString caption;
    // Space (width, height), Position (x, y; -1 unchanged)
    // Command: "tr_start", "tr_end", "td_start", "td_end"
    QString cmd;
    TFormField* field = nullptr; // owned
    bool isLineBreak() const { return kind == Text && text == QStringLiteral("\n"); }
};

// A page (tab) of a form, or the bottom panel.
class TFormPage : public QWidget {
    Q_OBJECT
public:
    TFormPage(TdynamicFrame* form, const QString& id);
    ~TFormPage() override;

    TdynamicFrame* EForm() const { return FForm; }
    const QString& Id() const { return FFrameName; }
    const QString& Description() const { return FDescription; }

    void AddItem(TLayoutItem* item);
    TFormField* AddField(const QString& id, const QStringList& attrs);
    void InstantiatePage();
    virtual void UpdateField(const QString& fid, bool flag = false);
    virtual void UpdateFieldOptions(const QString& fid);
    TFormField* GetField(const QString& fid) const;
    bool Activate();
    void EnablePage(bool enable);
    bool PageEnabled() const { return FEnabled; }
    void ApplyAnchors();
    void SetFormFieldProperties(const QString& fid, const QStringList& attrs);
    void UpdateTabConditions();
    const std::vector<TFormField*>& Fields() const { return FFields; }

    QColor FColor;
    unsigned FAnchors = akLeft | akTop;
    QString FFrameName;
    QString FDescription;
    bool FActive = true;
    bool FEnabled = true;
    bool FTabVisible = true;
    std::unique_ptr<TFieldConditions> FEnableConditions;
    std::unique_ptr<TFieldConditions> FVisibleConditions;
    QImage FBackgroundImage;
    int FMinWidth = 0;
    int FMinHeight = 0;
    int FMargins[4] = {10, 10, 10, 10}; // left, top, right, bottom
    QFont FCurrentFont;
    QPoint FCurrentPos;
    QSize FPageSize;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    friend class TdynamicFrame;
    TdynamicFrame* FForm;
    std::vector<TFormField*> FFields; // owned: the laid-out fields and the grids' columns
    std::vector<std::unique_ptr<TLayoutItem>> FObjects;
};

// The object a frame shows (the guest of the guest window, the role of the
// role manager), held as a handle of the object's own type: a reader gets
// only the kind of object it asks for, and nothing once the object went.
class TFrameSubject {
public:
    template <class T>
    TFrameSubject& operator=(T* object)
    {
        FRef = RefVariant(object);
        FTarget = object;
        return *this;
    }
    TFrameSubject& operator=(std::nullptr_t)
    {
        FRef.clear();
        FTarget.reset();
        return *this;
    }

    // The object when it is a T and still there.
    template <class T>
    T* As() const
    {
        return RefTarget<T>(FRef);
    }
    // Whether the frame shows an object of any kind that is still there.
    explicit operator bool() const { return static_cast<bool>(FTarget); }

private:
    QVariant FRef;
    TRef<TRefTarget> FTarget;
};

class TdynamicFrame : public QWidget, public TFormEventSink {
    Q_OBJECT
public:
    // A render area's paint routine gets the area (a TRenderArea, whose
    // GetFormDataset holds the values being edited).
    using TGetRenderProc = ov::RenderAreaPaint;
    using TGetRenderProcEvent = ov::RenderProcSupplier;

    // `state` is the program's state the form reads its values and the open
    // event from (nullptr: a frame without a program).
    explicit TdynamicFrame(TProgramState* state, QWidget* parent = nullptr);
    ~TdynamicFrame() override;

    // ---- Building -----------------------------------------------------------
    void LoadForm2(const QString& formid);
    void BuildForm();
    void FitSize();
    void ApplyAnchors();
    bool ShowPage(const QString& pagename);
    void ShowTab(const QString& pagename, bool show);
    void EnableTab(const QString& pagename, bool enable);
    void Activate();

    // ---- Data --------------------------------------------------------------
    void SetDataSet(TGenericDataSet* dataset);
    void UpdateFields();
    virtual void UpdateField(const QString& fid, bool bIgnoreModify);
    virtual void UpdateFieldOptions(const QString& fid);
    TFormField* GetField(const QString& fid) const;
    bool IsModified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    bool LeaveFormCheck(const QString& msgid);
    void SetFormFieldProperties(const QString& id, const QStringList& properties);
    QAction* FindAction(const QString& name) const;
    void FieldChanged(TFormField* field);
    void ClearFields();
    virtual TGetRenderProc GetRenderProc(const QString& renderId);

    // ---- Properties --------------------------------------------------------
    QList<QAction*> CustomActions;
    QList<QAction*> ExternalCustomActions;
    TGenericDataSet* LocalFormData() const { return localdata.get(); }
    TGenericDataSet* ExternalDataset() const { return FCurrentDataSet.get(); }
    std::function<void(TdynamicFrame*)> OnApplyData;
    std::function<void(TdynamicFrame*)> OnRevertData;
    TGetRenderProcEvent OnGetRenderProc;
    int FormWidth() const { return FFormWidth; }
    int FormHeight() const { return FFormHeight; }
    const QString& FormCaption() const { return FFormCaption; }
    const QString& FormTitle() const { return FFormTitle; }
    const QString& FrameName() const { return FFrameName; }
    bool FormEnabled() const { return FEnabled; }
    void SetFormEnabled(bool enabled);
    TFrameSubject UserData;
    // The main window's services that the frame's maker hands it (the
    // pickers' new-item commands), asked for at each use, so a window
    // handed them after its form was built passes them on all the same;
    // nullptr without a source: a frame on its own.
    void SetMainWindow(std::function<TOVMainForm*()> source) { FMainWindowSource = std::move(source); }
    TOVMainForm* MainWindow() const { return FMainWindowSource ? FMainWindowSource() : nullptr; }
    TProgramState* State() const { return FState; }
    const QString& CurrentEventField() const { return FCurrentEventField; }
    QPoint PopupPos() const { return FPopupPos; }
    QSize MaxSize() const { return FMaxSize; }
    bool UseDisabledTextColor() const { return FUseDisabledTextColor; }
    TFieldUpdateMap& UpdateMap() { return FUpdateMap; }
    TPageUpdateMap& PageUpdateMap() { return FPageUpdateMap; }
    const std::vector<TFormPage*>& Pages() const { return FPages; }
    TFormPage* BottomPanel() const { return FBottomPanel; }
    const std::vector<TFormField*>& Fields() const { return FFields; }
    QTabWidget* PageControl() const { return PageControl1; }
    // Problems met while building (templates not found, bad colours, limits).
    const QStringList& BuildErrors() const { return FBuildErrors; }
    // True when a missing template ended the last build early (the user was
    // told); a dialog around the frame then does not open.
    bool BuildEnded() const { return FBuildEnded; }
    void AddBuildError(const QString& e) { FBuildErrors.append(e); }
    // The font the frame measures and draws with.
    QFont BaseFont() const { return FBaseFont; }

    // ---- Actions -----------------------------------------------------------
    QAction* ApplyData() const { return FApplyData; }
    QAction* RevertData() const { return FRevertData; }
    QAction* ApplyDataDisableInput() const { return FApplyDataDisableInput; }
    QAction* RevertDataDisableInput() const { return FRevertDataDisableInput; }
    QAction* ClearData() const { return FClearData; }
    // Runs every action's update handler (the idle update of the program).
    void UpdateActions();

    void SetCurrentEventField(const QString& f) { FCurrentEventField = f; }

    // ---- Form events -----------------------------------------------------------
    void OVFormsStartElement(const QString& name, const QStringList& attributes) override;
    void OVFormsCharData(const QString& text) override;
    void OVFormsEndElement(const QString& name) override;

private:
    void clear();
    void addItem(TLayoutItem* item);
    void AddPage(const QStringList& attrs);
    void AddPanel(const QStringList& attrs);
    void AddField(const QStringList& attrs);
    void AddGridColumn(const QStringList& attrs);
    void AddOptions(const QStringList& attrs);
    void AddText(const QString& text);
    void InstantiateForm();
    void applyTabVisibility();
    void applyDataExecute();
    void revertDataExecute();

    TProgramState* FState;
    std::unique_ptr<TOV_Form> FXmlForm;
    QString FFrameName;
    QTabWidget* PageControl1 = nullptr;
    std::vector<TFormField*> FFields; // owned
    std::vector<TFormPage*> FPages;
    TFormPage* FBottomPanel = nullptr;
    std::vector<std::unique_ptr<TLayoutItem>> FObjects;
    TFormField* FCurrentField = nullptr;
    TFormPage* FCurrentPage = nullptr;
    QFont FBaseFont;
    QFont FCurrentFont;
    QPoint FCurrentPos;
    int FCurrentMargins[4] = {10, 10, 10, 10};
    QString FFormCaption;
    QString FFormTitle;
    int FMinWidth = 0;
    int FMinHeight = 0;
    QPoint FPopupPos;
    bool FUseDisabledTextColor = false;
    std::unique_ptr<TGenericDataSet> localdata;
    // The bound data set; reads nullptr once its owner frees it.
    TRef<TGenericDataSet> FCurrentDataSet;
    bool FModified = false;
    bool FInUpdate = false;
    TFieldUpdateMap FUpdateMap;
    TPageUpdateMap FPageUpdateMap;
    int FFormWidth = 0;
    int FFormHeight = 0;
    QSize FMaxSize;
    bool FEnabled = true;
    QString FCurrentEventField;
    QStringList FBuildErrors;
    bool FBuildEnded = false;
    QAction* FApplyData;
    QAction* FRevertData;
    QAction* FApplyDataDisableInput;
    QAction* FRevertDataDisableInput;
    QAction* FClearData;
    std::function<TOVMainForm*()> FMainWindowSource;
};

// The colour of a "bkgcolor" text: a colour name (clWhite, clBtnFace, ...),
// a number (decimal, "$" or "0x" hexadecimal, platform order 0x00BBGGRR) or
// "#RRGGBB"; nothing when the text is none of these.
std::optional<QColor> FormColorFromText(const QString& text);
