#pragma once
// The command tree of the export script, built on the command model the
// script files share (event/filterscript.h). Only the export script's own
// source includes it.

#include "event/filterscript.h"
#include "exchange/exportscript.h"

#include <QString>
#include <QStringList>

class TOV_ExpCommand;

// A node of the script's command tree. A node with an owner is appended to
// the owner's command list, which owns it from then on.
class TOV_ExpOpcode {
public:
    TOV_ExpOpcode(TOV_Export* document, TOV_ExpCommand* owner);
    virtual ~TOV_ExpOpcode() = default;
    TOV_ExpOpcode(const TOV_ExpOpcode&) = delete;
    TOV_ExpOpcode& operator=(const TOV_ExpOpcode&) = delete;

    virtual void Execute() = 0;
    TOV_ExpCommand* Owner() const { return FOwner; }

protected:
    TOV_Export* FDocument;
    TOV_ExpCommand* FOwner;
};

// A run of character data of the script: appended to the output.
class TOV_ExpText : public TOV_ExpOpcode {
public:
    TOV_ExpText(TOV_Export* document, TOV_ExpCommand* owner, const QString& text);
    void Execute() override;

private:
    QString FText;
};

// An element of the script. root, select, case, if, break, continue and set
// run as in the other script files (event/filterscript.h); OV_EXPORT and
// unknown elements are blocks; GUESTLIST, COLUMNFIELD, GUESTSELECTION,
// sel-condition, for and br are the export's own.
class TOV_ExpCommand : public TScriptCommand<TOV_ExpOpcode, TOV_ExpCommand> {
public:
    // attribs: the element's attributes as name=value lines.
    TOV_ExpCommand(TOV_Export* document, TOV_ExpCommand* owner, const QString& command, const QStringList& attribs);
    bool HasAttribute(const QString& name) const;

private:
    friend class TScriptCommand<TOV_ExpOpcode, TOV_ExpCommand>;
    TOV_Export* ScriptContext() const { return FDocument; }
    // if: select and value equal without regard to case; operator "not" inverts.
    bool Compare();
    void ExecuteOther();
    void ExecuteFor();
    void ExecuteGuestList();
};
