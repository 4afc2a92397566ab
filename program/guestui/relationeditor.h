#pragma once
// The relation editor: one guest's relations to other guests as a fixed
// number of rows, each naming another guest and a liking or dislike of
// strength 1 to 5. The editor never writes a guest: it gives its host the
// link text ("key:L3|key:H2") and reports each change; the host stores the
// text and sets the guest's link fields from it when the user applies.
//
// TRelationsFrame is one row (guest combo, relation combo, remove button);
// TRelationsEditor stacks the rows, gathers the link text, passes the rows'
// drags to its host and refreshes the rows' guest lists after guest-list
// changes.

#include <QComboBox>
#include <QWidget>

#include <functional>

class QMimeData;
class QToolButton;
class TOV_Guest;
class TOV_GuestLink;
class TRelationsEditor;

// The guest combo of a row: its list is brought up to date before it drops
// down or takes a key.
class TRelationGuestCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforeUse;
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TRelationsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TRelationsFrame(TRelationsEditor* grid);

    bool IsEmpty() const { return FGuest == nullptr; }
    void Clear();
    void AddGuestLink(TOV_Guest* guest, int relationindex);
    void AddGuestLink(const TOV_GuestLink& link);
    // The row's part of the link text, empty without a guest.
    QString GetControlData() const;
    void EnableRow(bool bEnable);
    void EnableRowButton(bool bEnable);
    // Refills the guest list when it is stale.
    void UpdateGuestList();
    void InvalidateGuestList() { FListChanged = true; }
    void BeginUpdate();
    void EndUpdate();

    TOV_Guest* EGuest() const { return FGuest; }
    void SetEGuest(TOV_Guest* guest);
    int ERelationIndex() const { return FRelationIndex; }
    void SetERelationIndex(int value);
    // A guest (not the new-person entry) is selected in the guest combo.
    bool HasSelectedGuest() const;

    TRelationGuestCombo* ComboBox1;
    QComboBox* ComboBox2;
    QToolButton* Button1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void Button1Click();
    void selectGuest(TOV_Guest* guest);

    TRelationsEditor* FGrid;
    TOV_Guest* FGuest = nullptr;
    int FRelationIndex = 0;
    bool FListChanged = true;
};

class TRelationsEditor : public QWidget {
    Q_OBJECT
public:
    TRelationsEditor(QWidget* parent, int rowcount);
    ~TRelationsEditor() override;

    // The guest whose relations are edited; no row can choose it.
    void SetGuest(TOV_Guest* guest) { FCurrentGuest = guest; }
    TOV_Guest* ECurrentGuest() const { return FCurrentGuest; }

    void Clear();
    // Gives the link to the first row without a guest; dropped when every
    // row holds one.
    void AddGuestLink(TOV_Guest* guest, int relationindex);
    void AddGuestLink(const TOV_GuestLink& link);
    // The non-empty rows as "key:L<n>" (relation above 0) or "key:H<n>",
    // joined by "|".
    QString GetControlData() const;
    void BeginUpdate();
    void EndUpdate();
    // Rows from the second on are enabled when the row above has a guest.
    void EnableRows();
    void SetEnabled(bool value);

    int RowCount() const { return static_cast<int>(Frows.size()); }
    TRelationsFrame* Row(int i) const { return Frows[i]; }

    // The host decides what may be dropped on a row (sender: the row).
    std::function<bool(TRelationsFrame* sender, const QMimeData* data)> OnDragOver;
    std::function<void(TRelationsFrame* sender, const QMimeData* data)> OnDragDrop;

signals:
    // A row changed by the user.
    void changed(TRelationsFrame* row);

protected:
    bool event(QEvent* e) override;

private:
    friend class TRelationsFrame;
    QList<TRelationsFrame*> Frows;
    TOV_Guest* FCurrentGuest = nullptr;
};
