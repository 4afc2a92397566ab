#pragma once
// Pickers of dynamic forms: a guest ("GUESTCOMBO"), a group ("GROUPCOMBO"),
// a role ("ROLECOMBO") or a role image ("IMAGECOMBO") of the open event or
// the role configuration, and one picture of a fixed set ("IMAGELIST").
// The combos follow the program-wide lists through the main window's
// listeners: a list change marks the items out of date, and the next use
// rebuilds them. The first item of the object combos stands for nothing
// chosen; every other item holds its guest, group or role by handle, so an
// item of an object that went stands for nothing. The guest, group and role
// combos carry a small button that runs an action of the main window the
// form was handed, creating a new object.

#include "dynforms/formfield.h"
#include "rooms/guestnotifier.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class TOV_Guest;
class TOV_GuestGroup;
class TOV_Role;
class TRoleDragObject;
class TRoleImageDragObject;
class TPickerListener;

class TObjectComboField : public TFormField {
public:
    TObjectComboField(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                      const QString& desc, const QStringList& attrs);
    ~TObjectComboField() override;
    void Instantiate() override;
    QWidget* GetWinControl() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;
    void SetVisible(bool visible) override;

    // The name of the main-window action of the new-item button.
    virtual QString NewItemAction() const = 0;
    // That action of the main window the form was handed; nullptr without.
    QAction* NewItemCommand() const;
    // Rebuilds the items when they are out of date.
    void RebuildIfNeeded();
    // A message of the main window's lists.
    virtual void ListMessage(TGuestNotifier::TListNotice notice) = 0;
    // Whether item `index` stands for an object that is still there (not
    // the first item, none, nor an object that went).
    virtual bool HoldsObject(int index) const = 0;
    // The change of the selection by the user.
    virtual void SelectionChanged();
    // After the new-item button's action: selects the object the action
    // left in its data (`made`) when it is of the combo's own kind.
    void NewItemCreated(const QVariant& made);

    QComboBox* fControl = nullptr;
    QToolButton* fNewBtn = nullptr;
    bool FListChanged = true;

protected:
    virtual void rebuild() = 0;
    virtual void registerListener(QObject* context) = 0;
    // Selects the item of the object `made` holds a handle to, when that is
    // of the combo's own kind; false otherwise.
    virtual bool selectMade(const QVariant& made) = 0;
    // `object`: the item's object as a handle (RefVariant), or nothing.
    void addItem(const QString& text, const QVariant& object, const QIcon& icon);
    QPointer<TPickerListener> fListener; // goes with the control
};

// A combo whose items hold objects of type T by handle; it reads, compares
// and selects them as T only.
template <class T>
class TTypedComboField : public TObjectComboField {
public:
    using TObjectComboField::TObjectComboField;
    // The object of item `index` while it is there (nullptr: the first
    // item, none, or an object that went).
    T* ItemObject(int index) const;
    // The object of the selected item, as ItemObject.
    T* SelectedObject() const;
    // Selects the item holding `object`; answers false when none does.
    bool SelectObject(const T* object);
    bool HoldsObject(int index) const override { return ItemObject(index) != nullptr; }

protected:
    bool selectMade(const QVariant& made) override;
};

class TFormField_GuestCombo : public TTypedComboField<TOV_Guest> {
public:
    using TTypedComboField::TTypedComboField;
    // The combo also takes a guest dragged onto it.
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QString NewItemAction() const override { return QStringLiteral("ADDPERSON_QUICK"); }
    void ListMessage(TGuestNotifier::TListNotice notice) override;
    TOV_Guest* SelectedGuest() const { return SelectedObject(); }
    void SelectionChanged() override;
    // A drag of guests: accepted for exactly one guest that is not the
    // frame's own (UserData).
    bool DragOver(const QList<TOV_Guest*>& guests) const;
    void DragDrop(const QList<TOV_Guest*>& guests);

protected:
    void rebuild() override;
    void registerListener(QObject* context) override;
};

class TFormField_GroupCombo : public TTypedComboField<TOV_GuestGroup> {
public:
    using TTypedComboField::TTypedComboField;
    void SetData(const QString& value) override;
    QString GetData() override;
    QString NewItemAction() const override { return QStringLiteral("ADDGROUP"); }
    void ListMessage(TGuestNotifier::TListNotice notice) override;
    TOV_GuestGroup* SelectedGroup() const { return SelectedObject(); }
    void SelectionChanged() override;

protected:
    void rebuild() override;
    void registerListener(QObject* context) override;
};

class TFormField_RoleCombo : public TTypedComboField<TOV_Role> {
public:
    using TTypedComboField::TTypedComboField;
    // Takes role drags (of the role manager) as a choice.
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QString NewItemAction() const override { return QStringLiteral("WINDOW_ROLEMANAGER"); }
    void ListMessage(TGuestNotifier::TListNotice notice) override;
    TOV_Role* SelectedRole() const { return SelectedObject(); }
    // One role that belongs to no guest group.
    bool DragOver(const TRoleDragObject& drag) const;
    void DragDrop(const TRoleDragObject& drag);

protected:
    void rebuild() override;
    void registerListener(QObject* context) override;

private:
    void checkStamp();
    qint64 fBuiltStamp = -1;
};

// The role images of guests or of groups; the value is the image id.
class TFormField_ImageCombo : public TFormField {
public:
    enum TImageComboMode { icmGuests, icmGroups };
    enum TImageComboSize { icsSmall, icsNormal, icsLarge };
    TFormField_ImageCombo(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                          const QString& desc, const QStringList& attrs);
    ~TFormField_ImageCombo() override;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool SetFocus() override { return false; }
    void UpdateControlState() override;
    bool GetControlSize(QSize& size) override;
    void Fill();
    // Delete: no image.
    void ClearSelection();
    // A dragged role picture (of the role pictures window) becomes the
    // choice when the list offers it.
    bool DragOver(const TRoleImageDragObject& drag) const;
    void DragDrop(const TRoleImageDragObject& drag);

    QComboBox* fControl = nullptr;
    TImageComboMode fMode = icmGuests;
    TImageComboSize fSize = icsNormal;
    bool fListChanged = true;

private:
    QPointer<TPickerListener> fListener; // goes with the control
};

// One picture out of the options "key|file" (files of the roles image
// folder); the value selects the picture by key and is not stored.
class TFormField_ImageList : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override { return QString(); }
    bool SetFocus() override { return false; }
    void UpdateControlState() override;
    bool GetControlSize(QSize& size) override;
    // The image index shown, -1 for none.
    int ShownIndex() const { return fShown; }

    QLabel* fControl = nullptr;
    std::vector<QImage> FImageList;
    std::vector<std::pair<QString, int>> fImageTable;

private:
    int fShown = -1;
};
