// The room window's commands on its objects: removing, copying, grouping and
// unseating, the properties of tables, shapes and pictures, their labels and
// seat roles, and saving the selected objects to a file.

#include "foundation/programstate.h"
#include "rooms/guestnotifier.h"
#include "roomview/roomcommands_p.h"
#include "roomview/roomwindow.h"
#include "roomview/seatroles.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/atomicfile.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/guest.h"
#include "rooms/infolabel.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/shapes.h"
#include "rooms/table.h"
#include "roomview/roomprint.h"
#include "roomview/textdialogs.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QMenu>

// Registers the room window's object commands and carries them out on the selection or on the
// object under the context menu. The create methods add the commands to FCommands, mostly with an
// update that enables or hides the action. commandTable picks the target of the table commands,
// while the property and label commands ask the canvas directly. An edit generally changes the
// object, has the canvas fit its size, invalidates the room's views and marks the event modified;
// changes of seating also announce the changed seat list. SaveObjectsFile writes copies of objects
// to a file.
TOV_Object* TRoomWindow::commandTable() const
{
    // From the context menu the commands act on the object it was opened
    // on; from the tool bar (or the keyboard) on the one selected object.
    TOV_Object* obj = FContextMenuOpen ? FOVView->ContextMenuObject() : nullptr;
    if (!obj && FOVView->Selection().size() == 1)
        obj = FOVView->Selection().front();
    // A seat stands for the table it belongs to, so a right click on a chair acts on the whole
    // table.
    if (auto* seat = dynamic_cast<TOV_Seat*>(obj))
        obj = seat->ETable();
    return obj && obj->EObjType() == ovTable ? obj : nullptr;
}

void TRoomWindow::createEditCommands()
{
    TRoomCanvas* c = FOVView;
    auto hasRoom = [this] { return FRoom != nullptr; };
    auto selected = [c] { return c->SelectionCount(); };
    auto designer = [this] { return FViewMode == vmRoomDesigner; };
    auto table = [this] { return dynamic_cast<TOV_Table*>(commandTable()); };
    FCommands.Add({
        {QStringLiteral("REMOVEOBJECT"), [c] { c->RemoveSelection(); },
         [hasRoom, selected, designer](QAction* a) {
             a->setEnabled(hasRoom() && selected() > 0);
             // Hidden only when a room is open in another mode than the designer; without a room
             // it shows, but disabled.
             a->setVisible(!hasRoom() || designer());
         }},
        {QStringLiteral("COPY_SELECTION"), [c] { c->CopySelectionToClipboard(); },
         [c](QAction* a) { a->setEnabled(c->CanCopy()); }},
        {QStringLiteral("DUPLICATE_SELECTION"), [c] { c->DuplicateSelection(); },
         [c](QAction* a) { a->setEnabled(c->CanCopy()); }},
        {QStringLiteral("INSERT_FROM_CLIPBOARD"), [c] { c->PasteFromClipboard(); },
         [hasRoom](QAction* a) { a->setEnabled(hasRoom() && TRoomCanvas::CanPaste()); }},
        {QStringLiteral("GROUP_OBJECTS"),
         [c] {
             if (TOV_Object* g = c->Group(c->SelectedObjects()))
                 c->SelectObject(g, true);
         },
         [hasRoom, selected](QAction* a) { a->setEnabled(hasRoom() && selected() > 1); }},
        {QStringLiteral("UNGROUP_OBJECTS"), [c] { c->UngroupSelection(); },
         [c](QAction* a) {
             a->setEnabled(c->Selection().size() == 1 && dynamic_cast<TOV_ObjectGroup*>(c->Selection().front()));
         }},
    });
    // The captured order refers to the element of OrderSteps itself and not to the loop variable,
    // so OrderSteps has to outlive the commands.
    for (const TOrderStep& order : OrderSteps)
        FCommands.Add({QString::fromLatin1(order.name),
                       [this, c, &order] {
                           TOV_Object* o = c->Selection().value(0);
                           if (!o)
                               return;
                           order.Apply(*o);
                           FRoom->TreeChange();
                           FRoom->InvalidateViews();
                           ContentModified();
                       },
                       [c, forward = order.forward](QAction* a) { a->setEnabled(c->CanReorderSelected(forward)); }});

    // Table commands: every change marks the event modified.
    const std::pair<const char*, void (*)(TOV_Table*)> tableChanges[] = {
        {"MIRROR_H", [](TOV_Table* t) { t->mirror(true, false); }},
        {"MIRROR_V", [](TOV_Table* t) { t->mirror(false, true); }},
        {"ROTATE_RIGHT", [](TOV_Table* t) {
             t->rotate();
             t->RotateCreationParams();
         }}};
    // The capture change = change copies the function pointer into the handler: a structured
    // binding has no plain capture before C++20, and the local array is gone by the time the
    // command runs.
    for (const auto& [name, change] : tableChanges)
        FCommands.Add({QString::fromLatin1(name),
                       [this, table, change = change] {
                           if (TOV_Table* t = table()) {
                               change(t);
                               FOVView->FitSize();
                               if (FRoom)
                                   FRoom->InvalidateViews();
                               ContentModified();
                           }
                       },
                       [table](QAction* a) { a->setEnabled(table() != nullptr); }});
    FCommands.Add({
        // The guest of the seat the context menu was opened on leaves it.
        {QStringLiteral("UNSEATGUEST"), [this] { unseatContextGuest(); },
         [this](QAction* a) {
             // Needs an open context menu: from the tool bar seat is null and the action is
             // disabled.
             auto* seat = FContextMenuOpen ? dynamic_cast<TOV_Seat*>(FOVView->ContextMenuObject()) : nullptr;
             a->setEnabled(seat && seat->GetGuest());
         }},
        {QStringLiteral("REMOVEGUESTS"),
         [this, table] {
             if (TOV_Table* t = table()) {
                 t->UnseatAllGuests();
                 AnnounceSeatListChanged(GuestNoticesOf(RoomEvent()));
                 if (FRoom)
                     FRoom->InvalidateViews();
                 ContentModified();
             }
         },
         [this](QAction* a) {
             TOV_Object* t = commandTable();
             a->setEnabled(t && t->HasGuests());
         }},
        // The table under the context menu goes, its guests unseated first
        // (so the seat lists and counts hear of them as of any unseating).
        {QStringLiteral("REMOVETABLE"), [this] { removeCommandTable(); },
         [table, designer](QAction* a) {
             a->setEnabled(table() != nullptr);
             a->setVisible(designer());
         }},
        {QStringLiteral("SAVE_SELECTION"), [this] { SaveSelection(); },
         [hasRoom, selected](QAction* a) { a->setEnabled(hasRoom() && selected() > 0); }},
    });
}

// Unseats the guest of the seat under the context menu. The guest is fetched before Unseat because
// its event is needed afterwards to bring the scores up to date.
void TRoomWindow::unseatContextGuest()
{
    auto* seat = FContextMenuOpen ? dynamic_cast<TOV_Seat*>(FOVView->ContextMenuObject()) : nullptr;
    TOV_Guest* guest = seat ? seat->GetGuest() : nullptr;
    if (!guest)
        return;
    guest->Unseat();
    AnnounceSeatListChanged(GuestNoticesOf(RoomEvent()));
    UpdateEventScores(guest->Event());
    if (FRoom)
        FRoom->InvalidateViews();
    ContentModified();
}

// The target is looked up first, as commandTable may find it through the selection that is cleared
// further down. Guests and selection let go of the table before the room removes it, and the
// canvas's context object is reset afterwards so that it does not keep pointing at the removed
// table or a seat of it.
void TRoomWindow::removeCommandTable()
{
    auto* t = dynamic_cast<TOV_Table*>(commandTable());
    if (!t || !FRoom)
        return;
    TRoomCanvas* c = FOVView;
    t->UnseatAllGuests();
    c->ClearSelection();
    FRoom->RemoveObject(t);
    c->FContextObject = nullptr;
    AnnounceSeatListChanged(GuestNoticesOf(RoomEvent()));
    c->FitSize();
    FRoom->InvalidateViews();
    ContentModified();
}

// Two kinds of target are used here: table and label commands take the object under the context
// menu, while picture, shape and text commands take the single selection. Updates run with either
// of them null, so they have to allow for that.
void TRoomWindow::createPropertyCommands()
{
    TRoomCanvas* c = FOVView;
    auto one = [c]() -> TOV_Object* { return c->Selection().size() == 1 ? c->Selection().front() : nullptr; };
    FCommands.Add({QStringLiteral("TABLE_PROPERTIES"), [this] { RenameTable(); },
                   [this, c](QAction* a) {
                       TOV_Object* o = c->ContextMenuObject();
                       a->setEnabled(FRoom && o && (o->IsTable() || (o->EParent() && o->EParent()->IsTable())));
                   }});
    FCommands.Add({QStringLiteral("GRAPH_PROPERTIES"), [this] { EditGraphProperties(); },
                   [this, one](QAction* a) {
                       TOV_Object* o = one();
                       // A dynamic_cast of null gives null, so an empty or multiple selection ends
                       // up hidden and disabled. A single object of another kind shows the action
                       // in the designer, but disabled.
                       const bool fits = dynamic_cast<TOV_ImageObject*>(o) || dynamic_cast<TOV_ShapeObject*>(o);
                       a->setVisible(o && FViewMode == vmRoomDesigner);
                       a->setEnabled(fits);
                   }});
    FCommands.Add({QStringLiteral("TEXT_PROPERTIES"),
                   [this, c, one] {
                       auto* t = dynamic_cast<TOV_TextObject*>(one());
                       if (!t)
                           return;
                       if (!EditTextObject(t))
                           return;
                       c->FitSize();
                       if (FRoom)
                           FRoom->InvalidateViews();
                       ContentModified();
                   },
                   [this, one](QAction* a) {
                       const bool text = dynamic_cast<TOV_TextObject*>(one()) != nullptr;
                       a->setVisible(text && FViewMode == vmRoomDesigner);
                       a->setEnabled(FRoom && text);
                   }});
    FCommands.Add({QStringLiteral("ADD_OBJECTLABEL"), [this] { AddObjectLabel(); },
                   [c](QAction* a) {
                       TOV_Object* o = c->ContextMenuObject();
                       const TObjectType t = o ? o->EObjType() : ovUnknown;
                       // AddObjectLabel tests the same three types; a type added here has to be
                       // added there as well.
                       const bool on = t == ovGroup || t == ovChair || t == ovTable;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    FCommands.Add({QStringLiteral("LABEL_PROPERTIES"),
                   [this, c] {
                       auto* label = dynamic_cast<TOV_LabelObject*>(c->ContextMenuObject());
                       if (!label)
                           return;
                       if (!EditLabelObject(label))
                           return;
                       ContentModified();
                       c->FitSize();
                       if (FRoom)
                           FRoom->InvalidateViews();
                   },
                   [c](QAction* a) {
                       const bool on = c->ContextMenuObject() && c->ContextMenuObject()->EObjType() == ovLabel;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    // Printing and PDF: never while another room print runs.
    FCommands.Add({QStringLiteral("PRINT_ROOM"), [c] { PrintRoomOfCanvas(c); },
                   [this](QAction* a) {
                       const TOVMainForm* mf = HostMainWindow();
                       const bool busy = mf && mf->IsPrinting();
                       a->setEnabled(!busy && FRoom && FRoom->EWidth() > 0 && FRoom->EHeight() > 0);
                   }});
    FCommands.Add({QStringLiteral("SAVEPDF_ROOM"), [c] { SaveRoomPDFOfCanvas(c); }});
}

// Returns true once the dialog is accepted, even if the name stays the same; false without a
// table, without a room or on cancel, and the table is then unchanged.
bool TRoomWindow::RenameTable()
{
    EnsureBuilt();
    TOV_Object* ctx = FOVView->ContextMenuObject();
    TOV_Object* t = ctx && ctx->IsTable()                    ? ctx
        : ctx && ctx->EParent() && ctx->EParent()->IsTable() ? ctx->EParent()
                                                             : nullptr;
    if (!t || !FRoom)
        return false;
    // A table of a table group names the group.
    TOV_Object* o = TOV_Object::FindOutermostTable(t);
    // r is what gets the name: the outermost object when it is a group other than t, else t
    // itself. Clicking one table of three joined in a group thus renames the group.
    TOV_Object* r = o && o != t && dynamic_cast<TOV_ObjectGroup*>(o) ? o : t;
    QString name = r->ELabel();
    const bool automatic = t->ELabel().trimmed().isEmpty();
    auto* d = new TGenericDataSet;
    // The dialog works on a scratch data set, freed on each way out; the object's own data is
    // touched only after the dialog is accepted.
    std::unique_ptr<TGenericDataSet> owner(d);
    if (r->EMetaData())
        d->Assign(r->EMetaData());
    if (automatic) {
        d->SetField(QStringLiteral("AUTOMATIC"), QStringLiteral("1"));
        if (auto* table = dynamic_cast<TOV_Table*>(t))
            name = table->AutoName();
    }
    d->SetField(QStringLiteral("TABLENAME"), name);
    if (!ShowDynamicPrompt(QStringLiteral("RENAME_TABLE"), d))
        return false;
    name = d->GetField(QStringLiteral("TABLENAME"));
    bool automaticNow = StrToBoolDefault(d->GetField(QStringLiteral("AUTOMATIC")), false);
    // An empty name and an automatic one both end as an empty label: a name of two blanks with
    // AUTOMATIC 0 turns automatic, and Head with AUTOMATIC 1 drops Head.
    if (name.trimmed().isEmpty())
        automaticNow = true;
    if (automaticNow)
        name.clear();
    r->SetELabel(name);
    int count = 0;
    // Numbering starts from 0 again after the label is stored, so that it sees whether this table
    // is now named or automatic.
    FRoom->RenumTables(count);
    FRoom->InvalidateViews();
    ContentModified();
    // The table fields of the dialog, also those it emptied (an empty
    // field is no field of the data set).
    TGenericDataSet* meta = r->EnsureMetaData();
    // Names are gathered first and removed afterwards, because a removal inside the loop would
    // shift the indexes behind it.
    QStringList emptied;
    // With TABLENAME stored as Head and now left empty, the prefix matches, the dialog's value is
    // empty, and the field is removed. AUTOMATIC lacks the prefix and is not touched by this loop.
    for (int i = 0; i < meta->Count(); ++i)
        if (meta->NameAt(i).startsWith(QLatin1String("TABLE"), Qt::CaseInsensitive) &&
            d->GetField(meta->NameAt(i)).isEmpty())
            emptied << meta->NameAt(i);
    for (const QString& field : emptied)
        meta->RemoveField(field);
    meta->UpdateFrom(d, QStringLiteral("TABLE"));
    return true;
}

// Shows position and size of o in a dialog and writes the answers back. The caller marks the event
// modified and redraws, since no room window is known here; true means accepted, not that a value
// changed.
bool EditObjectPlacement(TOV_Object* o, bool positionOnly)
{
    if (!o)
        return false;
    auto* d = new TGenericDataSet;
    std::unique_ptr<TGenericDataSet> owner(d);
    d->SetField(QStringLiteral("XPOS"), QString::number(o->ELeft()));
    d->SetField(QStringLiteral("YPOS"), QString::number(o->ETop()));
    d->SetField(QStringLiteral("WIDTH"), QString::number(o->EWidth()));
    d->SetField(QStringLiteral("HEIGHT"), QString::number(o->EHeight()));
    // Width and height stay in the data set even here, because the code below reads all four
    // fields back whichever form was shown.
    if (positionOnly) {
        // The form offers the position only.
        d->SetField(QStringLiteral("_UPDATEFIELDS_"), QStringLiteral("_POS_ONLY"));
        d->SetField(QStringLiteral("_POS_ONLY"), QStringLiteral("1"));
    }
    if (!ShowDynamicPrompt(QStringLiteral("OBJ_PROP"), d))
        return false;
    // A value that is no number keeps the old one.
    auto value = [d](const char* field, int old) {
        // Blanks around a number are dropped, so 40 with a space before it is 40; 12.5 or an empty
        // field fails toInt and keeps the old value.
        bool isInt = false;
        const int v = d->GetField(QString::fromLatin1(field)).trimmed().toInt(&isInt);
        return isInt ? v : old;
    };
    // All four are worked out before the first setter runs, so that a fallback is the value from
    // before the edit.
    const int x = value("XPOS", o->ELeft()), y = value("YPOS", o->ETop());
    const int w = value("WIDTH", o->EWidth()), h = value("HEIGHT", o->EHeight());
    o->SetEWidth(w);
    o->SetEHeight(h);
    o->SetETopLeft(TPoint{x, y});
    o->UpdateObject();
    return true;
}

bool TRoomWindow::EditGraphProperties()
{
    EnsureBuilt();
    TOV_Object* o = FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
    if (!dynamic_cast<TOV_ImageObject*>(o) && !dynamic_cast<TOV_ShapeObject*>(o))
        return false;
    const bool ok = EditObjectPlacement(o, false);
    if (ok) {
        ContentModified();
        if (FRoom)
            FRoom->InvalidateViews();
    }
    FOVView->FitSize();
    return ok;
}

// Has the object add its label first and edits that label in place; a cancelled dialog takes it
// out again.
bool TRoomWindow::AddObjectLabel()
{
    EnsureBuilt();
    TOV_Object* o = FOVView->ContextMenuObject();
    if (!o || !FRoom)
        return false;
    const TObjectType t = o->EObjType();
    TInfoLabelBase* label = t == ovGroup || t == ovChair || t == ovTable ? o->AddObjectLabel() : nullptr;
    ContentModified();
    FOVView->update();
    auto* l = dynamic_cast<TOV_LabelObject*>(label);
    if (!l)
        return false;
    const bool added = EditLabelObject(l);
    if (added) {
        FOVView->FitSize();
    } else {
        // The selection lets go of the label before the room removes it; l is not to be used after
        // that.
        FOVView->DeselectObject(l);
        FRoom->RemoveObject(l);
    }
    ContentModified();
    FRoom->InvalidateViews();
    return added;
}

// A role of -1 clears the role. When ApplySeatRole reports false, nothing is announced, redrawn or
// marked modified.
void TRoomWindow::setContextSeatRole(int role)
{
    if (!ApplySeatRole(FOVView->ContextMenuObject(), role))
        return;
    AnnounceSeatListChanged(GuestNoticesOf(RoomEvent()));
    if (FRoom)
        FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::fillSeatRoleMenu()
{
    // Rebuilt each time it opens: the roles may have changed since.
    TSeatRoleMenuCommands commands;
    commands.select = [this](int id) { setContextSeatRole(id); };
    commands.clear = [this] { setContextSeatRole(-1); };
    BuildSeatRoleMenu(FSeatRoleMenu, ProgramRoleConfig(), nullptr, commands);
    UpdateSeatRoleMenu(FSeatRoleMenu, FOVView->ContextMenuObject());
}

bool TRoomWindow::SaveSelection()
{
    EnsureBuilt();
    const QList<TOV_Object*> objs = FOVView->SelectedObjects();
    if (!FRoom || objs.isEmpty())
        return false;
    return SaveObjectsFile(FState, objs, FRoom->EName());
}

// Turns a name into one usable as a file name, without extension. For example ..Hall 1/2 becomes
// ..Hall 1_2 and, with the leading dots taken off, Hall 1_2; a name of dots alone ends empty and
// becomes room.
QString SafeFileName(const QString& name)
{
    QString out;
    for (QChar c : name.trimmed()) {
        const bool reserved = QStringLiteral("/\\:*?\"<>|").contains(c);
        out += (reserved || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    }
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // Trimmed once more because the cut at 100 characters may fall just behind a blank.
    // SaveObjectsFile adds the extension afterwards, so .ovo makes at most 104.
    out = out.left(100).trimmed();
    return out.isEmpty() ? QStringLiteral("room") : out;
}

// Returns true only when the file has been written. An empty list or a cancelled dialog returns
// false silently, a failure after a message.
bool SaveObjectsFile(TProgramState& state, const QList<TOV_Object*>& objs, const QString& fallbackName)
{
    if (objs.isEmpty())
        return false;
    TGenericDataSet* sys = state.SystemData();
    ov::FileChooserRequest req;
    req.mode = ov::FileChooserRequest::Mode::Save;
    req.caption = actionCaption(QStringLiteral("SAVE_SELECTION"));
    req.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("OBJECT_FILES"),
                               QStringLiteral("Orvanel Objects (*.ovo)")) +
        QStringLiteral(";;*.ovo");
    req.defaultSuffix = QStringLiteral("ovo");
    req.folder = sys ? sys->GetField(QStringLiteral("OVO_DATADIR"), QString()) : QString();
    const QString proposed = objs.size() == 1 && !objs.front()->EName().isEmpty() ? objs.front()->EName()
                                                                                  : fallbackName;
    req.fileName = SafeFileName(proposed) + QStringLiteral(".ovo");
    const std::optional<QStringList> chosen = ov::Prompts().chooseFiles(req);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString file = chosen->front();
    // Remembered at once, so the folder is kept even if the writing below fails.
    if (sys)
        sys->SetField(QStringLiteral("OVO_DATADIR"), QFileInfo(file).absolutePath() + u'/');
    // Copies in a group of their own at 0, 0: the selection stays in place
    // (making the group moves the objects; they go back).
    QList<TPoint> places;
    for (TOV_Object* o : objs)
        places << o->ETopLeft();
    std::unique_ptr<TOV_ObjectGroup> group(TOV_ObjectGroup::CreateFromList(objs, nullptr, false));
    // Moves each object by what it is off: with a left of 120 before and 20 now, it goes 100 to
    // the right.
    for (qsizetype i = 0; i < objs.size(); ++i)
        objs[i]->MoveRelative(places[i].x - objs[i]->ELeft(), places[i].y - objs[i]->ETop());
    QBuffer text;
    // The XML is built in memory, so a failure halfway leaves a file already at that path
    // untouched.
    text.open(QIODevice::WriteOnly);
    text.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QString error;
    try {
        group->MoveAbsolute(0, 0);
        group->WriteXML(text);
    } catch (...) {
        // The catch-all has no exception text to show, so the message gives the path; being
        // non-empty it also marks the failure for the test below.
        error = file;
    }
    // The && keeps a half-built text from being written; when the write itself fails, the error
    // text comes from WriteFileAtomically.
    if (error.isEmpty() && ov::WriteFileAtomically(file, text.data(), &error))
        return true;
    ov::MessageRequest msg;
    msg.kind = ov::MessageKind::Error;
    msg.text = error;
    ov::Prompts().message(msg);
    return false;
}
