/*
 * Builds filters and sorters from a script file and runs them on guests and seats. A TOV_FilterSet
 * constructor feeds the XML through TFilterFileHandler, which turns each FILTER element into a
 * TOV_Filter with a tree of commands and conditions, and each SORTER into a TOV_Sorter.
 * EvaluateFilter or EvaluateSeatFilter sets the current guest, seat and data set and a true
 * result, then Run walks the tree, where a condition can only turn that result false. After
 * loading, CreateActions gives the filters and sorters checkable actions, bound by filter type and
 * kind of owner.
 */
#include "event/filterset.h"

#include "event/defaulter.h"
#include "event/sortvalues.h"
#include "foundation/dataset.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "platform/xmlreader.h"
#include "rooms/guest.h"
#include "rooms/seat.h"

#include <QFileInfo>

#include <algorithm>

using namespace ovscripts;

namespace {

// A nested evaluation of one filter (a `set` whose change re-applies the
// room filter) runs with its own state; deeper nesting answers "passes".
constexpr int MaxFilterNesting = 4;

QString ResolveScriptPath(const QString& templatename)
{
    return QFileInfo(templatename).isAbsolute() ? templatename : ConfigFilePath(templatename);
}

} // namespace

// ---------------------------------------------------------------------------
// Script nodes

TOV_FilterOpcode::TOV_FilterOpcode(TOV_Filter* filter, TOV_FilterCommand* owner) : FFilter(filter), FOwner(owner)
{
    // The owner's list takes ownership here, so a node with an owner is created with plain new and
    // must not be deleted or held by a unique_ptr elsewhere. A root has no owner and belongs to
    // its filter.
    if (owner)
        owner->FCommandList.emplace_back(this);
}

TOV_FilterCommand::TOV_FilterCommand(TOV_Filter* filter, TOV_FilterCommand* owner, const QString& command,
                                     const QStringList& attribs)
    : TScriptCommand(filter, owner, command, attribs)
{
}

void TOV_FilterCommand::ExecuteOther()
{
    // The tree is reused for every evaluation, so flags left by the last run must go first; an old
    // cfBreak would stop the loop after the first child. The FILTER root runs through here too, so
    // a break outside any select ends the whole filter.
    FControlFlags = {};
    ExecuteChildren({cfBreak, cfContinue});
}

bool TOV_FilterCommand::Compare()
{
    const QString op = Attribute(QStringLiteral("operator"));
    const QString lvalue = FFilter->Evaluate(Attribute(QStringLiteral("lvalue")));
    const QString rvalue = FFilter->Evaluate(Attribute(QStringLiteral("rvalue")));
    if (op == QLatin1String("!=") || op == QLatin1String("<>"))
        return !ScriptTextsEqual(lvalue, rvalue);
    // Here the left side is the list and the right side the item. In a sel-condition it is the
    // other way round: the field's value is sought in the list written after the operator.
    if (op == QLatin1String("*="))
        return ScriptListContains(lvalue, rvalue);
    if (op == QLatin1String("!*="))
        return !ScriptListContains(lvalue, rvalue);
    // A missing or unknown operator also compares for equality.
    return ScriptTextsEqual(lvalue, rvalue);
}

TOV_FilterCondition::TOV_FilterCondition(TOV_Filter* filter, TOV_FilterCommand* owner, const QString& condition)
    : TOV_FilterOpcode(filter, owner)
{
    SetCondition(condition);
}

void TOV_FilterCondition::SetCondition(const QString& condition)
{
    FFieldName.clear();
    FFieldValue.clear();
    static const struct {
        const char* text;
        TConditionOp op;
    } keywords[] = {{"ANY", coAny},
                    {"SEATED", coSeated},
                    {"!SEATED", coNotSeated},
                    {"CONFIRMED", coConfirmed},
                    {"!CONFIRMED", coNotConfirmed},
                    {"CANCELLED", coCancelled}};
    for (const auto& k : keywords) {
        if (condition == QLatin1String(k.text)) {
            FOperator = k.op;
            return;
        }
    }
    static const struct {
        const char* text;
        TConditionOp op;
    } operators[] = {{"!=", coNotEqual}, {"!*=", coNotIn}, {"*=", coIn}, {"<>", coNotEqual}, {"==", coEqual}};
    // Table order decides, not position in the text. "!*=" must stand before "*=", or "F!*=A,B"
    // would split into field "F!" and value "A,B". An operator at position 0 has no field name
    // before it and is passed over.
    for (const auto& o : operators) {
        const QLatin1String text(o.text);
        const qsizetype pos = condition.indexOf(text);
        if (pos >= 1) {
            FOperator = o.op;
            FFieldName = condition.left(pos);
            FFieldValue = condition.mid(pos + text.size());
            return;
        }
    }
    // Text with neither a keyword nor a usable operator becomes a condition that lets everything
    // pass.
    FOperator = coAny;
}

void TOV_FilterCondition::Execute()
{
    // Conditions are joined by "and": once one has failed, the rest of the run need not read any
    // fields.
    if (!FFilter->CurrentResult())
        return;
    bool flag = true;
    if (TOV_Seat* seat = FFilter->Seat()) {
        const bool empty = seat->EGuest() == nullptr;
        switch (FOperator) {
        case coEqual:
        case coNotEqual:
        case coIn:
        case coNotIn:
            // An occupied seat leaves these to its guest.
            if (empty) {
                const QString value = seat->GetFieldValue(FFieldName);
                if (FOperator == coEqual)
                    flag = ScriptTextsEqual(value, FFieldValue);
                else if (FOperator == coNotEqual)
                    flag = !ScriptTextsEqual(value, FFieldValue);
                else if (FOperator == coIn)
                    flag = ScriptListContains(FFieldValue, value);
                else
                    flag = !ScriptListContains(FFieldValue, value);
            }
            break;
        case coSeated: flag = !empty; break;
        case coNotSeated: flag = empty; break;
        // The guest state operators have nothing to test on an empty seat, so flag stays true and
        // the seat passes.
        default: break;
        }
    }
    // For an occupied seat this part runs as well, and most operators overwrite flag, so the
    // guest's answer replaces the seat's.
    if (TOV_Guest* guest = FFilter->Guest()) {
        switch (FOperator) {
        case coAny: break;
        case coEqual:
            if (!ScriptTextsEqual(guest->GetFieldValue(FFieldName), FFieldValue))
                flag = false;
            break;
        case coNotEqual:
            if (ScriptTextsEqual(guest->GetFieldValue(FFieldName), FFieldValue))
                flag = false;
            break;
        case coNot: flag = false; break;
        case coIn: flag = ScriptListContains(FFieldValue, guest->GetFieldValue(FFieldName)); break;
        case coNotIn: flag = !ScriptListContains(FFieldValue, guest->GetFieldValue(FFieldName)); break;
        case coSeated: flag = guest->IsSeated(); break;
        case coNotSeated: flag = !guest->IsSeated(); break;
        case coConfirmed: flag = guest->GuestState() == csConfirmed; break;
        // Not the opposite of coConfirmed: a cancelled guest fails both CONFIRMED and !CONFIRMED.
        case coNotConfirmed: flag = guest->GuestState() == csUnconfirmed; break;
        case coCancelled: flag = guest->GuestState() == csCancelled; break;
        }
    }
    FFilter->SetCurrentResult(FFilter->CurrentResult() && flag);
}

// ---------------------------------------------------------------------------
// Actions

TGuestFilterAction::TGuestFilterAction(const QString& filterid, QObject* parent) : QAction(parent), FFilterID(filterid)
{
    // OnExecute is looked up when the action fires, so it can be bound after construction; until
    // then triggering does nothing.
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            OnExecute(this);
    });
}

void TGuestFilterAction::Update()
{
    if (OnUpdate)
        OnUpdate(this);
}

TGuestSortAction::TGuestSortAction(const QString& sorterid, QObject* parent) : QAction(parent), FSorterID(sorterid)
{
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            OnExecute(this);
    });
}

void TGuestSortAction::Update()
{
    if (OnUpdate)
        OnUpdate(this);
}

void TFilterActionList::PERSONLIST_FILTERExecute(QAction*) {}
void TFilterActionList::PERSONLIST_FILTERUpdate(QAction*) {}
void TFilterActionList::SEATLIST_FILTERExecute(QAction*) {}
void TFilterActionList::SEATLIST_FILTERUpdate(QAction*) {}

void TMainFormFilterActionList::AddAction(QAction* action)
{
    // The action changes hands in both branches: the program state receives it, or it is deleted.
    // A caller must not use it afterwards.
    if (TProgramState* ps = ProgramState())
        ps->AddCommand(action);
    else
        delete action;
}

// ---------------------------------------------------------------------------
// Filters

TOV_Filter::TOV_Filter(const QString& filterid, const QString& filtertype)
    : FFilterID(filterid), FFilterType(filtertype)
{
}

TOV_Filter::~TOV_Filter() = default;

QString TOV_Filter::Evaluate(const QString& expression) const
{
    // Stripping the prefix makes "@GUESTDATA.NAME" the plain field NAME, which is then read with
    // the current run's FDataSet as default. The data set is only set during a run.
    return EvaluateScriptValue(expression, FDataSet, QStringLiteral("GUESTDATA."));
}

bool TOV_Filter::Run()
{
    // Without a root the result stays at the true set by the caller, so the filter passes
    // everything.
    if (FFilterRoot)
        FFilterRoot->Execute();
    return FCurrentResult;
}

// Keeps a filter's evaluation state around one run: a nested run (a `set`
// whose change re-applies the room filter) gets its own state and gives the
// outer one back; after the outermost run the filter keeps only its result,
// never pointers to guests or seats that may be freed meanwhile.
class TOV_Filter::TRunScope {
public:
    explicit TRunScope(TOV_Filter& f)
        : f_(f), dataset_(f.FDataSet), guest_(f.FGuest), seat_(f.FSeat), result_(f.FCurrentResult)
    {
        ++nesting_;
    }
    ~TRunScope()
    {
        --nesting_;
        f_.FDataSet = dataset_;
        f_.FGuest = guest_;
        f_.FSeat = seat_;
        // A nested run delivers its answer as the return value of Run, which is computed before
        // this destructor executes, so putting the old result back does not change what the nested
        // caller receives.
        if (nesting_ > 0)
            f_.FCurrentResult = result_;
    }
    static bool TooDeep() { return nesting_ >= MaxFilterNesting; }

private:
    TOV_Filter& f_;
    TGenericDataSet* dataset_;
    TOV_Guest* guest_;
    TOV_Seat* seat_;
    bool result_;
    // Shared by all filters, so a chain of different filters that trigger one another counts as
    // well. Runs enter at 0 to 3; a fifth level is turned away by TooDeep.
    static inline int nesting_ = 0;
};

bool TOV_Filter::EvaluateFilter(TGenericDataSet* dataset, TOV_Guest* guest)
{
    if (TRunScope::TooDeep())
        return true;
    // Must come before the assignments below, since it saves the outer run's values, and after the
    // depth check, since it raises the count.
    TRunScope scope(*this);
    FCurrentResult = true;
    FDataSet = dataset;
    // Clears the seat of an outer seat run, which the conditions would otherwise test along with
    // this guest.
    FSeat = nullptr;
    FGuest = guest;
    return Run();
}

bool TOV_Filter::EvaluateSeatFilter(TOV_Seat* seat)
{
    if (TRunScope::TooDeep())
        return true;
    TRunScope scope(*this);
    FCurrentResult = true;
    FSeat = seat;
    // The guest and data set follow from the seat, so an empty seat runs without either. With a
    // null seat a condition has nothing to test and passes.
    FGuest = seat ? seat->EGuest() : nullptr;
    FDataSet = FGuest ? FGuest->GuestData() : nullptr;
    return Run();
}

// ---------------------------------------------------------------------------
// Sorters

TOV_Sorter::TOV_Sorter(const QString& sorterid, const QString& sortertype, const QString& fieldname, std::int8_t order)
    : FSorterID(sorterid), FSortByFieldName(fieldname), FSortOrder(order), FSorterType(sortertype)
{
}

void TOV_Sorter::DoSort(QList<TOV_Guest*>& guestlist) const
{
    const TSortValueCollator collator;
    struct Item {
        TOV_Guest* guest;
        QString field;
        QString key;
    };
    // Fields and keys are read once per guest up front, so the comparisons work on fixed texts
    // however often the sort asks. A null guest sorts with empty texts.
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(guestlist.size()));
    for (TOV_Guest* g : guestlist)
        items.push_back({g, g ? g->GetFieldValue(FSortByFieldName) : QString(), g ? g->Key() : QString()});
    const int order = FSortOrder;
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        // Only the sign of order matters: -1 reverses the field comparison, and 0 cancels it and
        // leaves the key to decide. The key stays ascending in either direction, and full ties
        // keep their earlier order.
        int c = collator.compare(a.field, b.field) * order;
        if (c == 0)
            c = collator.compare(a.key, b.key);
        return c < 0;
    });
    for (qsizetype i = 0; i < guestlist.size(); ++i)
        guestlist[i] = items[static_cast<size_t>(i)].guest;
}

// ---------------------------------------------------------------------------
// The script file

class TFilterFileHandler : public ov::XmlHandler {
public:
    explicit TFilterFileHandler(TOV_FilterSet& set) : set_(set) {}

    // Attributes are gathered here until the startElement they belong to takes them, so they have
    // to arrive before it.
    void attribute(const QString& name, const QString& value) override { attribs_.append(name + u'=' + value); }

    void startElement(const QString& name) override
    {
        const QStringList attribs = std::move(attribs_);
        // A moved-from list has no guaranteed content, so it is emptied before the next element's
        // attributes are added.
        attribs_.clear();
        if (ScriptNameIs(name, "FILTER")) {
            auto filter = std::make_unique<TOV_Filter>(ScriptAttribute(attribs, QStringLiteral("id")),
                                                       ScriptAttribute(attribs, QStringLiteral("type")));
            filter->SetFilterRoot(std::make_unique<TOV_FilterCommand>(filter.get(), nullptr, name, attribs));
            // The raw pointers are taken before the unique_ptr moves into the set; the filter
            // itself does not move, so they stay valid while its children are read.
            filter_ = filter.get();
            current_ = filter->FilterRoot();
            set_.FFilters.push_back(std::move(filter));
        } else if (ScriptNameIs(name, "SORTER")) {
            const QString orderText = ScriptAttribute(attribs, QStringLiteral("order"));
            bool ok = false;
            // A missing or non-numeric order counts as 1, and others are clamped to fit int8: "-1"
            // stays -1, "300" becomes 127.
            const int order = orderText.trimmed().toInt(&ok);
            set_.FSorters.push_back(std::make_unique<TOV_Sorter>(
                ScriptAttribute(attribs, QStringLiteral("id")), ScriptAttribute(attribs, QStringLiteral("type")),
                ScriptAttribute(attribs, QStringLiteral("fieldname")),
                static_cast<std::int8_t>(ok ? std::clamp(order, -128, 127) : 1)));
            // With no current filter, elements inside a SORTER are ignored, as are those outside
            // any FILTER.
            filter_ = nullptr;
            current_ = nullptr;
        } else if (filter_ && current_) {
            // A condition is a leaf: it joins current_ through its base constructor but does not
            // become current_. endElement has to skip the same name, or the level would go up once
            // too often.
            if (ScriptNameIs(name, "sel-condition"))
                new TOV_FilterCondition(filter_, current_, ScriptAttribute(attribs, QStringLiteral("value")));
            else
                current_ = new TOV_FilterCommand(filter_, current_, name, attribs);
        }
    }

    void endElement(const QString& name) override
    {
        if (ScriptNameIs(name, "FILTER") || ScriptNameIs(name, "SORTER")) {
            filter_ = nullptr;
            current_ = nullptr;
        } else if (filter_ && current_ && !ScriptNameIs(name, "sel-condition") && current_->Owner()) {
            // Goes up one level for each closed command. The root has no owner, so current_ stays
            // there until the FILTER itself ends.
            current_ = current_->Owner();
        }
    }

private:
    TOV_FilterSet& set_;
    QStringList attribs_;
    TOV_Filter* filter_ = nullptr;
    TOV_FilterCommand* current_ = nullptr;
};

TOV_FilterSet::TOV_FilterSet(const QString& templatename)
{
    InstallScriptServices();
    TFilterFileHandler handler(*this);
    // The handler fills this set while parsing. If that throws, construction fails and the filters
    // read so far are destroyed with the members.
    ParseScriptFile(ResolveScriptPath(templatename), handler);
}

TOV_FilterSet::TOV_FilterSet(const QByteArray& text, const QString& name)
{
    InstallScriptServices();
    TFilterFileHandler handler(*this);
    ParseScriptText(text, name, handler);
}

TOV_FilterSet::~TOV_FilterSet() = default;

TOV_Filter* TOV_FilterSet::GetFilter(const QString& filterid) const
{
    // With duplicate ids the first in file order is found. The set keeps ownership of the filter
    // returned.
    for (const auto& f : FFilters)
        if (f->FilterID().compare(filterid, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TOV_Sorter* TOV_FilterSet::GetSorter(const QString& sorterid) const
{
    for (const auto& s : FSorters)
        if (s->SorterID().compare(sorterid, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

namespace {

using THandler = std::function<void(QAction*)>;

THandler ListHandler(TFilterActionList& list, void (TFilterActionList::*method)(QAction*))
{
    TFilterActionList* l = &list;
    // Holds the list by pointer, so the list must outlive every action bound to it.
    return [l, method](QAction* sender) { (l->*method)(sender); };
}

} // namespace

void TOV_FilterSet::CreateActions(TFilterActionList& actions)
{
    const auto kind = actions.OwnerKind();
    for (const auto& filter : FFilters) {
        auto* action = new TGuestFilterAction(filter->FilterID());
        action->setObjectName(filter->FilterID());
        action->setProperty("groupIndex", 85);
        action->setCheckable(true);
        const QString& type = filter->FilterType();
        // The room windows and the relation matrix bind the actions of their
        // filters themselves when they are made.
        const bool windowFilter = ScriptNameIs(type, "ROOMVIEW_FILTER") || ScriptNameIs(type, "RELMATRIX_H_FILTER") ||
            ScriptNameIs(type, "RELMATRIX_V_FILTER");
        if (windowFilter) {
            // left unbound here
        } else if (ScriptNameIs(type, "SEATLIST_FILTER")) {
            // Other kinds of owner still get the action, but without handlers, so triggering it
            // has no effect.
            if (kind == TFilterActionList::okSeatTreeFrame) {
                action->OnExecute = ListHandler(actions, &TFilterActionList::SEATLIST_FILTERExecute);
                action->OnUpdate = ListHandler(actions, &TFilterActionList::SEATLIST_FILTERUpdate);
            }
        } else if (kind == TFilterActionList::okGuestTreeFrame || kind == TFilterActionList::okTicketFrame) {
            action->OnExecute = ListHandler(actions, &TFilterActionList::PERSONLIST_FILTERExecute);
            action->OnUpdate = ListHandler(actions, &TFilterActionList::PERSONLIST_FILTERUpdate);
        }
        filter->SetAction(action);
        // The action was made without a parent and is handed over here, so its properties and
        // handlers are set first.
        actions.AddAction(action);
    }
    for (const auto& sorter : FSorters) {
        auto* action = new TGuestSortAction(sorter->SorterID());
        action->setObjectName(sorter->SorterID());
        action->setProperty("groupIndex", 86);
        action->setCheckable(true);
        // Sorters order the relation matrix, which binds their actions.
        sorter->SetAction(action);
        actions.AddAction(action);
    }
}

// ---------------------------------------------------------------------------

void InstallScriptServices()
{
    // The defaulter is looked up at each call rather than stored, so a change of program state
    // takes effect at once, and null means there is none at the moment. Every filter set installs
    // this again, which merely replaces it with an equal function.
    EventServices().defaulter = []() -> IDefaulter* {
        TProgramState* ps = ProgramState();
        TOV_Defaulter* d = ps ? ps->Defaulter() : nullptr;
        return d ? d->Service() : nullptr;
    };
}
