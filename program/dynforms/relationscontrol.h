#pragma once
// The control of the forms' relation grid field, which the guest module's
// relation editor implements (the forms come before the guest module and
// reach it only through this interface and the factory it installs).

#include <QString>

#include <functional>

class QMimeData;
class QWidget;
class TOV_Guest;

// The control of a relation grid field: one guest's relations as rows of a
// related guest and a strength. The guest module installs its relation
// editor through SetRelationsControlFactory; without a factory the field
// makes the forms' own plain grid.
class TRelationsControl {
public:
    virtual ~TRelationsControl() = default;
    // The widget the field places in the form, rows x 23 high; a widget of
    // a fixed width keeps its width. Deleting it deletes the control.
    virtual QWidget* Widget() = 0;
    // The guest whose relations are edited: no row can take it.
    virtual void SetGuest(TOV_Guest* guest) = 0;
    virtual TOV_Guest* Guest() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    virtual void AddGuestLink(TOV_Guest* guest, int relation) = 0;
    virtual void EnableRows() = 0;
    virtual void SetEnabled(bool value) = 0;
    // Entries "key:L<n>" (relation above 0) or "key:H<n>" (0 or below),
    // joined with "|".
    virtual QString GetControlData() const = 0;
    virtual void FocusControl() = 0;

    // Set by the field: a change by the user, and the drags over the
    // control's rows (the field decides what may be dropped).
    std::function<void()> OnChange;
    std::function<bool(const QMimeData* data)> OnDragOver;
    std::function<void(const QMimeData* data)> OnDragDrop;
};

class TProgramState;
// Makes a grid over the guests of `state` (the field's frame's; may be
// nullptr).
using TRelationsControlFactory = std::function<TRelationsControl*(TProgramState* state, QWidget* parent, int rowCount)>;
// Installs the maker of relation grid controls (an empty one restores the
// plain grid).
void SetRelationsControlFactory(TRelationsControlFactory factory);
