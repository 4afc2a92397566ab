/*
 * Gives guests and groups their role lookup, score tables and data sets; an event makes its own
 * data sets, and without one a TWrappedDataSet is used.
 */
#include "rooms/guestservices.h"

#include "foundation/dataset.h"
#include "rooms/roomxml.h"

#include <QIODevice>

IGuestScores*& GuestScoresService()
{
    // Handed out by reference, so assigning to the call's result installs the tables.
    static IGuestScores* scores = nullptr;
    return scores;
}

IRole* FindGuestRole(int id, IEventData* event)
{
    IRoleConfig* rc = RoleConfigOf(event);
    return rc ? rc->FindRoleByID(id) : nullptr;
}

void TWrappedDataSet::writexml(QIODevice& out)
{
    WriteXmlLine(out, QByteArray("<") + element_ + '>');
    TGenericDataSet::writexml(out);
    WriteXmlLine(out, QByteArray("</") + element_ + '>');
}

TGenericDataSet* NewGuestDataset(const QString& line, IEventData* event)
{
    if (event)
        return event->CreateGuestDataset(line);
    auto* ds = new TWrappedDataSet("guest-data");
    // Only a null line leaves the fields unset; an empty but non-null one still goes through
    // SetDataSet.
    if (!line.isNull())
        ds->SetDataSet(QStringLiteral("FIRSTNAME,SURNAME,SYMNAME,CITY,COUNTRY,PHONE,EMAIL"), line);
    return ds;
}

TGenericDataSet* NewGroupDataset(IEventData* event)
{
    if (event)
        return event->CreateGroupDataset();
    return new TWrappedDataSet("guestgroup-data");
}
