#include "guestui/guestwindows.h"

#include "foundation/mainform.h"
#include "foundation/ovuil.h"
#include "guestui/guesttreeframe.h"
#include "platform/colour.h"

#include <QTreeView>
#include <QVBoxLayout>

TGuestTreeWindow::TGuestTreeWindow(TOV_FilterSet* filters, bool second, QWidget* parent)
    : TDockableForm(parent), second_(second)
{
    FCaptionID = second ? QStringLiteral("GUESTTREE2") : QStringLiteral("GUESTTREE");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TGuestTreeviewFrame(filters, this, second);
    frame_->FIniSectionPrefix = second ? QStringLiteral("GuestTree2") : QStringLiteral("GuestTree");
    frame_->FCaptionID = FCaptionID;
    layout->addWidget(frame_);
    UpdateFormColors();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    (second ? FormGuestTree2 : FormGuestTree) = this;
}

TGuestTreeWindow::~TGuestTreeWindow()
{
    TFormGuestTree*& global = second_ ? FormGuestTree2 : FormGuestTree;
    if (global == this)
        global = nullptr;
}

void TGuestTreeWindow::UpdateFormUIL()
{
    const QString caption = LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);
    if (second_) {
        setWindowTitle(caption);
        frame_->UpdateFormUIL();
    } else {
        frame_->UpdateFormUIL();
        setWindowTitle(caption);
    }
}

void TGuestTreeWindow::UpdateFormColors()
{
    QPalette pal = palette();
    if (TOVMainForm* mf = MainForm())
        pal.setColor(QPalette::Window, ov::ColorToQColor(mf->OV_ColorMapColor()));
    setPalette(pal);
}

QWidget* TGuestTreeWindow::GuestListTreeView() { return frame_->Tree(); }

void TGuestTreeWindow::Update() { frame_->Tree()->viewport()->update(); }

void TGuestTreeWindow::UpdateSelectionData() { frame_->UpdateSelectionData(); }
