#pragma once
// The program's tree view and its list view of data items:
//
// - TOVVirtualStringTree: a tree view that lets its owner handle the
//   standard edit commands first (OnExecuteAction) and tells check-box
//   handlers whether the user is changing a node's check state (CheckNode),
//   so they can tell the user's clicks from changes made by code.
// - TDataListView: a list view whose items (TDataListItem) carry a data set;
//   a double click (or ExecuteDetailsPrompt) shows the item's data in the
//   dynamic-form prompt named DetailsPromptID and reports a confirmed edit
//   through OnChange.

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

class TGenericDataSet;

class TOVVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    explicit TOVVirtualStringTree(QWidget* parent = nullptr);

    // The node whose check state the user is changing (the outer one when
    // changes nest); invalid otherwise.
    QModelIndex CheckNode() const { return FCheckNode; }

    // The standard commands the tree carries out itself: "EditSelectAll"
    // (Ctrl+A) and "EditCopy" (Ctrl+C, the selected rows' texts). The
    // handler runs first; when it sets `handled`, the tree does nothing more.
    std::function<void(TOVVirtualStringTree* sender, const QString& action, bool& handled)> OnExecuteAction;
    // Carries out a command as a key would; true when it was one.
    bool ExecuteAction(const QString& action);
    // The correction of the indentation of a node level (0 without a
    // handler).
    std::function<void(TOVVirtualStringTree* sender, int level, int& result, int indent)> OnCorrectFirstLevelIndent;
    // For forms that assign them; the tree itself does not call them.
    std::function<void(TOVVirtualStringTree* sender, const QModelIndex& node)> OnCheckClick;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPersistentModelIndex FCheckNode;
};

class TDataListItem : public QTreeWidgetItem {
public:
    // `data` is not owned; it must outlive the item.
    TDataListItem(QTreeWidget* view, const QStringList& texts, TGenericDataSet* data = nullptr)
        : QTreeWidgetItem(view, texts), FData(data)
    {
    }
    TGenericDataSet* Data() const { return FData; }
    void SetData(TGenericDataSet* data) { FData = data; }

private:
    TGenericDataSet* FData = nullptr;
};

class TDataListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDataListView(QWidget* parent = nullptr);

    QString DetailsPromptID() const { return FDetailsPromptID; }
    void SetDetailsPromptID(const QString& id) { FDetailsPromptID = id; }
    // After the user confirmed the details prompt.
    std::function<void(TDataListView* sender)> OnChange;
    // With it set, a double click runs only this handler.
    std::function<void(TDataListView* sender)> OnDblClick;
    // The details prompt for the selected item; true when confirmed.
    bool ExecuteDetailsPrompt();

    // How the prompt is shown (the program's dynamic prompt; tests may
    // replace it): the form id and the data to edit; true when the user
    // confirmed.
    using TDetailsPrompt = std::function<bool(const QString& formId, TGenericDataSet* data)>;
    static TDetailsPrompt& DetailsPrompt();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool showDetails(QTreeWidgetItem* item);
    QString FDetailsPromptID;
};
