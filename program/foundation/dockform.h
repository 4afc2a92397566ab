#pragma once
// The base of every tool window that docks into the main window (guest
// lists, seat list, guest form, relation matrix, libraries, room windows,
// previews). Closing such a window only hides it and lets the main window
// re-lay its dock site out; it is never freed by closing.

#include <QRect>
#include <QWidget>

enum class TDockZone { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TDockableForm : public QWidget {
    Q_OBJECT
public:
    explicit TDockableForm(QWidget* parent = nullptr);
    ~TDockableForm() override;

    // The zone of the window a window dropped at `mousePos` (client
    // coordinates) lands in, and the rectangle it would take (client
    // coordinates): the outer fifths are the edges, the middle the client.
    static TDockZone ComputeDockingRect(QSize client, QPoint mousePos, QRect& dockRect);
    TDockZone ComputeDockingRect(QRect& dockRect, QPoint mousePos) const
    {
        return ComputeDockingRect(size(), mousePos, dockRect);
    }
    // Whether a docked window shows a close button.
    virtual bool CanCloseForm() const { return true; }
    // The caption key (FORM_CAPTIONS) of the window.
    QString FCaptionID;
    // Re-read texts after a language switch and colours after a scheme change.
    virtual void UpdateFormUIL();
    virtual void UpdateFormColors() {}

protected:
    void closeEvent(QCloseEvent* event) override;
};
