#pragma once
// Fields that hold several guests or roles in one value: a list of guests
// filled by drops ("GUESTLIST", keys as a bar list), a list of roles filled
// by drops and emptied with Delete ("ROLELIST", ids as a bar list) and the
// relation editor of one guest ("RELATIONGRID", entries "key:L5" or
// "key:H3" as a bar list: L and a digit for a positive strength, another
// letter for a negative one; an entry without code is L5).

#include "dynforms/formfield.h"
#include "dynforms/relationscontrol.h"
#include "event/role.h"
#include "foundation/objectref.h"
#include "rooms/guest.h"

#include <QList>
#include <QWidget>

#include <functional>

class QListWidget;
class QMimeData;
class QSpinBox;
class QListWidgetItem;
class QTableWidget;
class TRoleDragObject;

// The guests a drag carries: false when it is no guest drag of the program.
bool GuestsOfDrag(const QMimeData* data, QList<TOV_Guest*>& guests);
// Makes `target` (an item view: its viewport) take guest drags: `over`
// decides whether the dragged guests are accepted, `drop` takes them.
void AcceptGuestDrops(QWidget* target, std::function<bool(const QList<TOV_Guest*>&)> over,
                      std::function<void(const QList<TOV_Guest*>&)> drop);
// One item of a role list: the role's name and small picture, the index of
// the list's entry it stands for as its data (Qt::UserRole); none for a
// missing role.
QListWidgetItem* AddRoleListViewItem(QListWidget* view, TOV_Role* role, int entry);
// The same for any drag of the program's windows, and for role drags.
void AcceptDrops(QWidget* target, std::function<bool(const QMimeData*)> over,
                 std::function<void(const QMimeData*)> drop);
void AcceptRoleDrops(QWidget* target, std::function<bool(const TRoleDragObject&)> over,
                     std::function<void(const TRoleDragObject&)> drop);

class TFormField_GuestList : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;
    // Accepts any drag of guests; a drop of exactly one guest appends it.
    bool DragOver(const QList<TOV_Guest*>& guests) const;
    void DragDrop(const QList<TOV_Guest*>& guests);

    // A drag of the selected items carries their guests (one guest, or
    // several in list order).
    QListWidget* fControl = nullptr;
    // The keys with their guests (a guest that goes leaves its entry
    // empty, the key stays in the value).
    std::vector<std::pair<QString, TRef<TOV_Guest>>> fContents;
    QStringList FColumnList{QStringLiteral("NAME")};

private:
    void rebuild();
};

class TFormField_RoleList : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;
    bool DragOver(const TRoleDragObject& drag) const;
    void DragDrop(const TRoleDragObject& drag);
    // Delete: the selected roles leave the list.
    void RemoveSelected();

    QListWidget* fControl = nullptr;
    std::vector<std::pair<QString, TRef<TOV_Role>>> fContents;
    QStringList FColumnList{QStringLiteral("ROLENAME")};

private:
    void rebuild();
};

// The forms' own relation grid, where no factory is installed: a table with
// one row per related guest and a spin box for the strength (-9 to 9). It
// shows a number of rows and grows when more relations come.
class TPlainRelationsGrid : public QWidget, public TRelationsControl {
    Q_OBJECT
public:
    TPlainRelationsGrid(QWidget* parent, int rowCount);
    QWidget* Widget() override { return this; }
    void SetGuest(TOV_Guest* guest) override { FGuest = guest; }
    TOV_Guest* Guest() const override { return FGuest.get(); }
    void BeginUpdate() override { FUpdating = true; }
    void EndUpdate() override { FUpdating = false; }
    void Clear() override;
    // Adds a related guest (the grid's own guest is ignored).
    void AddGuestLink(TOV_Guest* guest, int strength) override;
    void EnableRows() override;
    void SetEnabled(bool value) override;
    QString GetControlData() const override;
    void FocusControl() override;

    int RelationCount() const { return int(FLinks.size()); }
    TOV_Guest* GuestAt(int row) const { return FLinks[size_t(row)].first.get(); }
    QTableWidget* Table() const { return FTable; }

private:
    void addRow(int row);
    QTableWidget* FTable;
    TRef<TOV_Guest> FGuest;
    std::vector<std::pair<TRef<TOV_Guest>, QSpinBox*>> FLinks;
    int FRowCount;
    bool FUpdating = false;
};

class TFormField_RelationGrid : public TFormField {
public:
    TFormField_RelationGrid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                            int labelWidth, const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool SetFocus() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;
    // A drag of guests: accepted unless its one guest is the edited guest.
    bool DragOver(const QList<TOV_Guest*>& guests) const;
    // Every dropped guest is invited and related with strength 5.
    void DragDrop(const QList<TOV_Guest*>& guests);

    TRelationsControl* Fcontrol = nullptr;
    QStringList fContents;
    int FRowCount = 5;

private:
    void rebuild();
};
