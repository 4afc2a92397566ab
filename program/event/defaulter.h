#pragma once
// Defaulting rules: fields a guest, a guest group or the event gets when the
// user left them open, read at start-up from the script file
// "defaulting.xml" of the configuration folder and run on a data set
// whenever a caller asks, with a trigger id that tells the script why
// ("NEW_GUEST", "NEW_GUEST_QUICK", "NEW_GUEST_QUICKENTRY", "IMPORT",
// "IMAGES_CHANGE", "NEW_GROUP", or the name of the field the guest window
// edited). Scripts read the trigger as "@LOCAL.DEFAULT_REASON".
//
// Inside a section every element is a command: root, select, case, if,
// break, continue and set work as in the filter scripts (filterset.h); any
// other element is a rule for the field of its name, whose text is the
// value (attributes override, translate, erase, clear):
//   <OV_DEFAULTS>
//     <GUESTDATA>
//       <if lvalue="@LOCAL.DEFAULT_REASON" operator="==" rvalue="IMPORT">
//         <COUNTRY>Germany</COUNTRY>
//       </if>
//       <GENDER translate="true">NOTDEF</GENDER>
//     </GUESTDATA>
//   </OV_DEFAULTS>

#include "event/filterscript.h"
#include "rooms/eventservices.h" // IDefaulter

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TGenericDataSet;
class TOV_Defaults;
class TOV_DefCommand;

class TOV_DefOpcode {
public:
    // A node with an owner is appended to the owner's command list (which
    // owns it from then on).
    TOV_DefOpcode(TOV_Defaults* defaulting, TOV_DefCommand* owner);
    virtual ~TOV_DefOpcode() = default;
    TOV_DefOpcode(const TOV_DefOpcode&) = delete;
    TOV_DefOpcode& operator=(const TOV_DefOpcode&) = delete;

    virtual void Execute() = 0;
    TOV_DefCommand* Owner() const { return FOwner; }

protected:
    TOV_Defaults* FDefaulting;
    TOV_DefCommand* FOwner;
};

// The character data of a field rule: the field's value.
class TOV_DefText : public TOV_DefOpcode {
public:
    TOV_DefText(TOV_Defaults* defaulting, TOV_DefCommand* owner, const QString& text);
    void Execute() override;
    const QString& Text() const { return FText; }

private:
    QString FText;
};

class TOV_DefCommand : public TScriptCommand<TOV_DefOpcode, TOV_DefCommand> {
public:
    // attribs: the element's attributes as name=value lines.
    TOV_DefCommand(TOV_Defaults* defaulting, TOV_DefCommand* owner, const QString& command, const QStringList& attribs);

    // A boolean attribute ("true"/"false" in any case, numbers), `def` otherwise.
    bool BoolAttribute(const QString& name, bool def = false) const;

private:
    friend class TScriptCommand<TOV_DefOpcode, TOV_DefCommand>;
    TOV_Defaults* ScriptContext() const { return FDefaulting; }
    bool Compare();
    // Any other element is a field rule.
    void ExecuteOther();
};

// One section of the file (GUESTDATA, GROUPDATA or EVENTDATA).
class TOV_Defaults {
public:
    TOV_Defaults(const QString& sectionname, const QStringList& attribs);
    ~TOV_Defaults();
    TOV_Defaults(const TOV_Defaults&) = delete;
    TOV_Defaults& operator=(const TOV_Defaults&) = delete;

    TOV_DefCommand* DefRoot() const { return FDefRoot.get(); }
    // Runs the rules on `dataset`; the names of the fields it set, cleared or
    // erased, in order (a field treated twice listed twice), valid until the
    // next run. A call while this section runs already (a change handler
    // asking for defaulting again) does nothing and gives nullptr.
    const QStringList* ExecuteDefaulting(TGenericDataSet* dataset);

    // During a run: the data set being defaulted.
    TGenericDataSet* DataSet() const { return FDataSet; }
    void AddDefaultedField(const QString& name) { FDefaultedFields.append(name); }
    const QStringList& DefaultedFields() const { return FDefaultedFields; }
    QString Evaluate(const QString& expression) const;

private:
    TGenericDataSet* FDataSet = nullptr;
    std::unique_ptr<TOV_DefCommand> FDefRoot;
    QStringList FDefaultedFields;
    bool FRunning = false;
};

class TOV_Defaulter {
public:
    // Reads the script file; throws EScriptFileError.
    explicit TOV_Defaulter(const QString& templatename);
    // The same from a text in memory (`name` names it in errors).
    TOV_Defaulter(const QByteArray& text, const QString& name);
    ~TOV_Defaulter();
    TOV_Defaulter(const TOV_Defaulter&) = delete;
    TOV_Defaulter& operator=(const TOV_Defaulter&) = delete;

    // Runs the GUESTDATA (GROUPDATA) rules with LOCAL.DEFAULT_REASON set to
    // the trigger for the run; the defaulted fields, or nullptr without such
    // a section.
    const QStringList* DefaultGuestData(TGenericDataSet* dataset, const QString& trigger_id);
    const QStringList* DefaultGroupData(TGenericDataSet* dataset, const QString& trigger_id);
    // Runs the EVENTDATA rules when the file has them.
    void DefaultEventData(TGenericDataSet* dataset);

    TOV_Defaults* GuestDataDefaults() const { return FGuestDataDefaults.get(); }
    TOV_Defaults* GroupDataDefaults() const { return FGroupDataDefaults.get(); }
    TOV_Defaults* EventDataDefaults() const { return FEventDataDefaults.get(); }

    // What the room model calls (rooms/eventservices.h).
    IDefaulter* Service() { return &FService; }

private:
    friend class TDefaultingFileHandler;
    const QStringList* RunWithReason(TOV_Defaults* section, TGenericDataSet* dataset, const QString& trigger_id);

    class TService : public IDefaulter {
    public:
        explicit TService(TOV_Defaulter* owner) : FOwner(owner) {}
        void DefaultGuestData(TGenericDataSet* ds, const QString& trigger) override;
        void DefaultGroupData(TGenericDataSet* ds, const QString& trigger) override;

    private:
        TOV_Defaulter* FOwner;
    };

    std::unique_ptr<TOV_Defaults> FGuestDataDefaults;
    std::unique_ptr<TOV_Defaults> FGroupDataDefaults;
    std::unique_ptr<TOV_Defaults> FEventDataDefaults;
    TService FService{this};
};
