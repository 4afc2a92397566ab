// Info labels and the info expression evaluator.

#include "rooms/infolabel.h"

#include "foundation/drawing.h"
#include "foundation/ovutils.h"
#include "rooms/graphics.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/roomxmlreader.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "rooms/textstyle.h"

#include "foundation/dataset.h"

#include <QHash>
#include <QPainter>

namespace {

// Prefixes and groups nest at most this deep; deeper text is dropped, so a
// template can never exhaust the stack.
constexpr int MaxExpressionDepth = 32;

// Maps a template's text to its shared evaluator. The table holds plain pointers and owns nothing:
// Prepare adds an entry and ~TInfoEvaluator removes it, so an entry stays valid as long as its
// evaluator lives. Being a local static, it is built at first use.
QHash<QString, TInfoEvaluator*>& Dictionary()
{
    static QHash<QString, TInfoEvaluator*> evaluators;
    return evaluators;
}

void ParseExpression(TInfoEvalOp* op, const QString& text, int depth);

// Tokens at blanks outside quotes and nested braces; a quote starts a token.
void ParseGroup(TInfoEvalOp* group, const QString& text, int depth)
{
    QStringList tokens;
    QString cur;
    bool quoted = false;
    int braces = 0;
    for (QChar ch : text) {
        if (ch == u'"') {
            if (!quoted && braces == 0) {
                // Whatever stood before an opening quote becomes a token of its own, even without
                // a blank between: NAME"x" gives NAME and "x". This may add empty tokens, which
                // the last loop skips.
                tokens << cur;
                cur.clear();
            }
            quoted = !quoted;
            cur += ch;
            continue;
        }
        if (ch == u'{')
            ++braces;
        else if (ch == u'}')
            --braces;
        // Blanks inside quotes or braces stay in the token: the first are literal text, the second
        // are split when the nested group is parsed.
        if (ch == u' ' && !quoted && braces == 0) {
            tokens << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    tokens << cur;
    for (const QString& t : tokens)
        if (!t.trimmed().isEmpty())
            ParseExpression(group, t.trimmed(), depth + 1);
}

// Appends the nodes for one expression to op. A leading prefix becomes a context or loop node that
// takes the whole rest of the text; otherwise the text is cut into fields, quoted literals and
// brace groups, whose values are later joined without a separator.
void ParseExpression(TInfoEvalOp* op, const QString& text, int depth)
{
    if (depth > MaxExpressionDepth)
        return;
    // The names are stored in capitals without the dot because Eval and EvalGuest compare them
    // exactly, while the prefix in the text matches in either case. A new prefix needs a row here
    // and a branch in those methods.
    static const struct {
        const char* prefix;
        TInfoEvalOpType type;
        const char* name;
    } prefixes[] = {{"TABLES.", ieoForEach, "TABLES"}, {"TABLE.", ieoContext, "TABLE"},
                    {"SEATS.", ieoForEach, "SEATS"},   {"SEAT.", ieoContext, "SEAT"},
                    {"GUESTS.", ieoForEach, "GUESTS"}, {"GUEST.", ieoContext, "GUEST"},
                    {"GROUPS.", ieoForEach, "GROUPS"}, {"GROUP.", ieoContext, "GROUP"}};
    for (const auto& p : prefixes) {
        // A prefix counts at the start of the text and covers all that follows. In GUEST.NAME
        // TABLE.NAME the second word is therefore a plain field name looked up on the guest;
        // braces are needed to give each word its own prefix, as in SEATS.{NUMBER GUEST.NAME}.
        if (text.startsWith(QLatin1String(p.prefix), Qt::CaseInsensitive)) {
            auto* sub = new TInfoEvalOp(p.type, QLatin1String(p.name));
            op->FOps.append(sub);
            ParseExpression(sub, text.mid(static_cast<qsizetype>(qstrlen(p.prefix))), depth + 1);
            return;
        }
    }
    int braces = 0;
    bool quoted = false;
    qsizetype start = 0;
    // Makes a field node of the text from start up to end. Empty pieces are skipped, so repeated
    // blanks or a blank after a closing quote or brace add no node.
    auto evalSegment = [&](qsizetype end) {
        const QString seg = text.mid(start, end - start).trimmed();
        if (!seg.isEmpty())
            op->FOps.append(new TInfoEvalOp(ieoEval, seg));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'{') {
            if (++braces == 1)
                start = i + 1;
        } else if (ch == u'}') {
            // Only the outermost closing brace ends the group; inner braces stay in its text for
            // ParseGroup. The test for braces > 0 keeps a stray closing brace from making the
            // count negative.
            if (braces > 0 && --braces == 0) {
                auto* group = new TInfoEvalOp(ieoGroupedEval, text.mid(start, i - start));
                op->FOps.append(group);
                // A brace level uses two steps of depth, one for ParseGroup and one for the
                // ParseExpression it calls, so sixteen nested groups reach the limit of 32. A
                // group beyond that stays without children and evaluates to an empty string.
                if (depth < MaxExpressionDepth)
                    ParseGroup(group, group->FFieldName, depth + 1);
                start = i + 1;
            }
        } else if (braces == 0 && ch == u'"') {
            if (quoted) {
                op->FOps.append(new TInfoEvalOp(ieoLiteral, text.mid(start, i - start)));
                quoted = false;
            } else {
                quoted = true;
            }
            start = i + 1;
        } else if (braces == 0 && !quoted && ch == u' ') {
            evalSegment(i);
            start = i + 1;
        }
    }
    // The tail is a field only when nothing is left open. NAME {TABLE gives NAME alone, since the
    // unclosed group adds no node.
    if (braces == 0 && !quoted)
        evalSegment(text.size());
}

// Cuts a label text into literals and bracketed expressions. For "Table [NAME]" the bracket at
// index 6 closes the literal "Table ", and the closing one at 11 makes an expression of the four
// characters from index 7.
void ParseTemplate(TInfoEvalOp* root, const QString& text)
{
    int depth = 0;
    qsizetype literalStart = -1, exprStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'[') {
            if (depth == 0 && literalStart >= 0) {
                root->FOps.append(new TInfoEvalOp(ieoLiteral, text.mid(literalStart, i - literalStart)));
                literalStart = -1;
            }
            // Brackets are counted so that an inner pair stays part of the outer expression's
            // text.
            if (++depth == 1)
                exprStart = i + 1;
        } else if (ch == u']') {
            if (--depth == 0) {
                auto* e = new TInfoEvalOp(ieoExpression, text.mid(exprStart, i - exprStart));
                root->FOps.append(e);
                ParseExpression(e, e->FFieldName, 0);
            }
        } else if (depth == 0 && literalStart < 0) {
            literalStart = i;
        }
    }
    if (depth == 0 && literalStart >= 0)
        root->FOps.append(new TInfoEvalOp(ieoLiteral, text.mid(literalStart)));
}

TOV_Seat* AsSeat(TOV_Object* o) { return o && o->EObjType() == ovChair ? dynamic_cast<TOV_Seat*>(o) : nullptr; }

} // namespace

// ---------------------------------------------------------------------------
// Evaluation

TInfoEvalOp::~TInfoEvalOp() { qDeleteAll(FOps); }

namespace {

// Evaluates the children in order and joins their values. Callers pass either obj or guest and
// null for the other; a guest takes precedence and leads through EvalGuest.
QString JoinSubs(const TInfoEvalOp& op, TOV_Object* obj, TOV_GuestBase* guest)
{
    QString r;
    for (const TInfoEvalOp* sub : op.FOps)
        r += guest ? sub->EvalGuest(guest) : sub->Eval(obj);
    return r;
}

} // namespace

// Evaluates the node against a room object. Context and loop nodes swap the object before
// evaluating their children, and a context that can't be reached, such as GUEST on an empty seat,
// gives an empty string rather than an error.
QString TInfoEvalOp::Eval(TOV_Object* obj) const
{
    if (!obj)
        return {};
    switch (FType) {
    case ieoExpression:
    case ieoGroupedEval: return JoinSubs(*this, obj, nullptr);
    case ieoLiteral: return FFieldName;
    case ieoEval: return obj->GetFieldValue(FFieldName);
    case ieoContext: {
        TOV_Seat* seat = AsSeat(obj);
        if (FFieldName == QLatin1String("TABLE")) {
            // A table is its own TABLE context, and a seat leads to its table. Other objects have
            // none.
            TOV_Object* t = obj->IsTable() ? obj : seat ? static_cast<TOV_Object*>(seat->ETable()) : nullptr;
            return t ? JoinSubs(*this, t, nullptr) : QString();
        }
        if (FFieldName == QLatin1String("SEAT"))
            return seat ? JoinSubs(*this, seat, nullptr) : QString();
        if (FFieldName == QLatin1String("GUEST"))
            return seat && seat->EGuest() ? JoinSubs(*this, nullptr, seat->EGuest()) : QString();
        return {};
    }
    case ieoForEach: {
        QStringList parts;
        if (FFieldName == QLatin1String("TABLES")) {
            QList<TOV_Object*> tables;
            obj->GetTables(tables);
            // One line per table, even when a table's value is empty, so the lines match the
            // tables.
            for (TOV_Object* t : tables)
                parts << JoinSubs(*this, t, nullptr);
            return parts.join(u'\n');
        }
        QList<TOV_Seat*> seats;
        obj->GetSeats(seats);
        if (FFieldName == QLatin1String("SEATS")) {
            for (TOV_Seat* s : seats)
                parts << JoinSubs(*this, s, nullptr);
        } else if (FFieldName == QLatin1String("GUESTS")) {
            // Empty seats are left out here, whereas SEATS gives a line for each seat.
            for (TOV_Seat* s : seats)
                if (s->EGuest())
                    parts << JoinSubs(*this, nullptr, s->EGuest());
        } else if (FFieldName == QLatin1String("GROUPS")) {
            QList<TOV_GuestGroup*> groups;
            // A group is listed once, at the place of its first seated guest: seats with guests of
            // groups A, B, A give two lines, A then B.
            for (TOV_Seat* s : seats)
                if (s->EGuest() && s->EGuest()->Group() && !groups.contains(s->EGuest()->Group()))
                    groups << s->EGuest()->Group();
            for (TOV_GuestGroup* g : groups)
                parts << JoinSubs(*this, nullptr, g);
        }
        return parts.join(u'\n');
    }
    }
    return {};
}

// The counterpart of Eval for guests and guest groups. TABLE and SEAT lead back to room objects
// through the guest's seat, so GUEST.TABLE.SEATS.NAME can list a whole table from one of its
// seats.
QString TInfoEvalOp::EvalGuest(TOV_GuestBase* guestbase) const
{
    if (!guestbase)
        return {};
    auto* guest = dynamic_cast<TOV_Guest*>(guestbase);
    auto* group = dynamic_cast<TOV_GuestGroup*>(guestbase);
    switch (FType) {
    case ieoExpression:
    case ieoGroupedEval: return JoinSubs(*this, nullptr, guestbase);
    case ieoLiteral: return FFieldName;
    case ieoEval:
        if (guest)
            return guest->GetFieldValue(FFieldName);
        if (group && group->GroupData())
            return group->GroupData()->GetField(FFieldName);
        return {};
    case ieoContext:
        // A guest group has no seat, table or single guest, so a context below it is empty.
        if (!guest)
            return {};
        if (FFieldName == QLatin1String("TABLE")) {
            TOV_Object* t = guest->Seat() ? static_cast<TOV_Object*>(guest->Seat()->ETable()) : nullptr;
            return t ? JoinSubs(*this, t, nullptr) : QString();
        }
        if (FFieldName == QLatin1String("SEAT"))
            return guest->Seat() ? JoinSubs(*this, guest->Seat(), nullptr) : QString();
        if (FFieldName == QLatin1String("GUEST"))
            return JoinSubs(*this, nullptr, guest);
        if (FFieldName == QLatin1String("GROUP"))
            return guest->Group() ? JoinSubs(*this, nullptr, guest->Group()) : QString();
        return {};
    case ieoForEach: return {}; // lists belong to room objects
    }
    return {};
}

// The whole template is kept as FFieldName, which is also the dictionary key the destructor
// removes. It must not change while the evaluator lives.
TInfoEvaluator::TInfoEvaluator(const QString& expression) : TInfoEvalOp(ieoExpression, expression)
{
    ParseTemplate(this, expression);
}

TInfoEvaluator::~TInfoEvaluator() { Dictionary().remove(FFieldName); }

// Labels with the same text share one parsed tree. Each call adds a reference that the caller must
// give back with one Release.
TInfoEvaluator* TInfoEvaluator::Prepare(const QString& expression)
{
    // e refers to the slot inside the hash, null for a new text. Nothing may insert into the
    // dictionary until it is filled, as a rehash would leave the reference dangling; the
    // constructor only parses, so this holds.
    TInfoEvaluator*& e = Dictionary()[expression];
    if (!e)
        e = new TInfoEvaluator(expression);
    e->AddRef();
    return e;
}

void TInfoEvaluator::Release()
{
    // The last Release deletes the evaluator, which also takes it out of the dictionary. The
    // caller's pointer must not be used afterwards.
    if (--FRefCount <= 0)
        delete this;
}

// ---------------------------------------------------------------------------
// TOV_LabelObject

TOV_LabelObject* TOV_LabelObject::Create(int x, int y, const QString& text, const QString& fontname,
                                         TOV_Object* linkedobject, int fontsize, TFontStyles fontstyle, QRgb fontcolor,
                                         TAlignment alignment)
{
    auto* l = new TOV_LabelObject(TXYWH{x, y, 50, 50});
    l->FText = text;
    l->FFontName = fontname;
    l->FFontSize = fontsize;
    l->FFontStyle = fontstyle;
    l->FFontColor = fontcolor;
    l->Falignment = alignment;
    l->FFont = MakeTextFont(fontname, fontsize, fontstyle);
    if (linkedobject) {
        linkedobject->AddLabel(l);
        // The position is kept relative to the centre of the linked object, so half its size is
        // taken off: x = 120 on an object 200 wide is stored as 20.
        l->FRect.x = x - RoundToInt(linkedobject->EWidth() / 2.0);
        l->FRect.y = y - RoundToInt(linkedobject->EHeight() / 2.0);
    }
    // The size stays zero and no evaluator exists until UpdateObject is called, which the callers
    // here do after setting up the label.
    l->FRect.width = l->FRect.height = 0;
    return l;
}

TOV_LabelObject* TOV_LabelObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* l = new TOV_LabelObject(TXYWH{});
    if (aParent)
        aParent->AddLabel(l);
    l->FRect = TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                     a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    l->ReadCommonAttributes(a);
    l->SetAngle(a.IntValue(QStringLiteral("angle")));
    const TTextStyle style = TTextStyle::Read(a);
    l->FFontName = style.fontName;
    l->FFontSize = style.fontSize;
    l->FFontColor = style.fontColor;
    l->FFontStyle = style.fontStyle;
    l->Falignment = style.alignment;
    // Needs the style fields above, as it builds the font from them. It also replaces the width
    // and height just read with the measured size.
    l->UpdateObject();
    return l;
}

TOV_LabelObject::~TOV_LabelObject()
{
    // Takes the label off its object first, so that the object keeps no pointer to a deleted
    // label.
    if (FObject)
        FObject->RemoveLabel(this);
    if (FEvaluator)
        FEvaluator->Release();
}

void TOV_LabelObject::PrepareEvaluator()
{
    if (FEvaluator)
        FEvaluator->Release();
    FEvaluator = TInfoEvaluator::Prepare(FText);
}

void TOV_LabelObject::SetEText(const QString& text)
{
    FText = text;
    PrepareEvaluator();
}

// Must follow changes to the text or font fields: it rebuilds the font, then measures with it,
// then renews the evaluator and drops the cached value. The size is that of the raw template;
// DrawGPObject measures the evaluated text itself.
void TOV_LabelObject::UpdateObject()
{
    FFont = MakeTextFont(FFontName, FFontSize, FFontStyle);
    const TPoint size = MeasureTextSize(FText, FFont);
    FRect.width = size.x;
    FRect.height = size.y;
    PrepareEvaluator();
    FCachedValue.clear();
    FEvaluated = false;
}

void TOV_LabelObject::ResetCache()
{
    // Emptied and evaluated again at the next drawing.
    FCachedValue.clear();
    FEvaluated = false;
}

QString TOV_LabelObject::GetInfoLabelText()
{
    if (!FEvaluator)
        return FCachedValue;
    // The values come from the event of the label's room; a label outside
    // any event's room (the table designer, the library) follows no event's
    // changes: it is evaluated again when its object changes.
    TOV_Group* room = RoomRootOf(this);
    IEventData* ev = room ? room->OwnerEvent() : nullptr;
    const qint64 stamp = ev ? ev->LastModifiedTick() : 0;
    // The flag is needed besides the stamp because 0 is the stamp outside an event and can't also
    // mean "not yet evaluated". Drawing again at an unchanged stamp returns the cached text; a new
    // stamp costs one evaluation.
    if (!FEvaluated || stamp != FLastEvalStamp) {
        FCachedValue = FEvaluator->Eval(FObject);
        FLastEvalStamp = stamp;
        FEvaluated = true;
        ++FEvalCount;
    }
    return FCachedValue;
}

QString TOV_LabelObject::ReadEObjectTypeID() { return QStringLiteral("OV_LABEL"); }

void TOV_LabelObject::DrawGPObject(QPainter& g, int x, int y, TViewOptions, TViewmode, TDrawState drawstate,
                                   const TXYWH*)
{
    // A label without an object has nothing to evaluate against and shows its template as written.
    QString text = FObject ? GetInfoLabelText() : FText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const TPoint size = MeasureTextSize(text, FFont);
    const double X = std::max(0, x + FRect.x), Y = std::max(0, y + FRect.y);
    // One less than the text size, because an outline drawn with a thin pen covers one pixel more
    // than its width: text 100 wide gets a frame rectangle of 99.
    FDrawRect = TRectF{static_cast<float>(X), static_cast<float>(Y), static_cast<float>(size.x - 1),
                       static_cast<float>(size.y - 1)};
    g.save();
    if (FRotationAngle != 0) {
        // Turns the painter about the centre of the label's FRect size, placed at X and Y. The
        // restore at the end undoes it.
        g.translate(X + FRect.width / 2.0, Y + FRect.height / 2.0);
        g.rotate(FRotationAngle);
        g.translate(-(X + FRect.width / 2.0), -(Y + FRect.height / 2.0));
    }
    if (FFontSize > 0) {
        // The brush is shared, so its colour is set before each use. fromRgba keeps the alpha part
        // of the colour.
        SharedBrushText.setColor(QColor::fromRgba(FFontColor));
        g.setFont(FFont);
        g.setPen(QPen(SharedBrushText, 1));
        g.drawText(QRectF(X, Y, size.x, size.y), TextAlignmentFlags(Falignment), text);
    }
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

void TOV_LabelObject::DrawSelectionFrame(QPainter& g)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(SharedPenHalfBlack);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(FDrawRect.X, FDrawRect.Y, FDrawRect.Width, FDrawRect.Height));
    g.restore();
}

void TOV_LabelObject::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<label ");
    WriteXMLAttributes(textfile);
    WriteXmlBytes(textfile, ">");
    // Saves the template, not the evaluated value, so the label still follows its data after
    // loading.
    WriteXmlTextLines(textfile, FText);
    WriteXmlLine(textfile, "</label>");
}

void TOV_LabelObject::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (FRotationAngle != 0)
        a += XmlAttrInt("angle", angle());
    a += TTextStyle{FFontName, FFontSize, FFontColor, FFontStyle, Falignment}.XmlAttributes();
    WriteXmlBytes(textfile, a);
}

void TOV_LabelObject::MoveRelative(int x, int y)
{
    FRect.x = CheckedAdd(FRect.x, x);
    FRect.y = CheckedAdd(FRect.y, y);
}

void TOV_LabelObject::MoveAbsolute(int x, int y)
{
    // Turns an absolute point into an offset from the object's centre: with the centre at 300,
    // 200, the point 320, 190 is stored as 20, -10.
    const TPointF c = FObject ? FObject->GetCenterPt() : TPointF{};
    FRect.x = CheckedSub(x, RoundToInt(c.X));
    FRect.y = CheckedSub(y, RoundToInt(c.Y));
}

TOV_Object* TOV_LabelObject::CreateCopy(TOV_Object* aParent, bool)
{
    // The copy keeps the offset from its object's centre.
    TOV_LabelObject* c = Create(0, 0, FText, FFontName, aParent, FFontSize, FFontStyle, FFontColor, Falignment);
    c->CopyCommonFields(*this);
    c->UpdateObject();
    // Set last, because Create shifts the position by half the parent's size.
    c->FRect.x = FRect.x;
    c->FRect.y = FRect.y;
    return c;
}

TOV_Object* TOV_LabelObject::CreateTableEditorCopy(TOV_Object* aParent)
{
    // Linked to the source's own object, unlike CreateCopy, so its expressions still read from
    // that object while aParent takes the copy as a child.
    TOV_LabelObject* c = Create(0, 0, FText, FFontName, FObject, FFontSize, FFontStyle, FFontColor, Falignment);
    c->SetUserObject(IsUserObject());
    c->UpdateObject();
    c->FRect.x = FRect.x;
    c->FRect.y = FRect.y;
    if (aParent)
        aParent->AddChild(c);
    return c;
}

// ---------------------------------------------------------------------------

void RegisterLabelElements()
{
    TRoomElementHandler label;
    label.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_LabelObject::CreateFromXML(open, a);
    };
    // The cast relies on obj being the label that the start handler returned for the same element.
    label.text = [](TOV_Object* obj, const QString& t) { static_cast<TOV_LabelObject*>(obj)->AddText(t); };
    RegisterRoomElement(QStringLiteral("label"), label);
    EventServices().labelFactory = [](int x, int y, const QString& text, const QString& fontname,
                                      TOV_Object* linkedobject, int fontsize, TFontStyles fontstyle, QRgb fontcolor,
                                      TAlignment alignment) -> TInfoLabelBase* {
        TOV_LabelObject* l = TOV_LabelObject::Create(x, y, text, fontname, linkedobject, fontsize, fontstyle, fontcolor,
                                                     alignment);
        // Create leaves the label without size and evaluator, so this makes it ready before it is
        // handed out.
        l->UpdateObject();
        return l;
    };
}
