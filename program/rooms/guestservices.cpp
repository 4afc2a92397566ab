#include "rooms/guestservices.h"

#include "foundation/dataset.h"
#include "foundation/programstate.h"
#include "rooms/roomxml.h"

#include <QIODevice>

IGuestScores*& GuestScoresService()
{
    static IGuestScores* scores = nullptr;
    return scores;
}

IRole* FindGuestRole(int id)
{
    IRoleConfig* rc = RoleConfigService();
    return rc ? rc->FindRoleByID(id) : nullptr;
}

void TWrappedDataSet::writexml(QIODevice& out)
{
    WriteXmlLine(out, QByteArray("<") + element_ + '>');
    TGenericDataSet::writexml(out);
    WriteXmlLine(out, QByteArray("</") + element_ + '>');
}

TGenericDataSet* NewGuestDataset(const QString& line)
{
    if (IEventData* ev = OpenEvent())
        return ev->CreateGuestDataset(line);
    auto* ds = new TWrappedDataSet("guest-data");
    if (!line.isNull())
        ds->SetDataSet(QStringLiteral("FIRSTNAME,SURNAME,SYMNAME,CITY,COUNTRY,PHONE,EMAIL"), line);
    return ds;
}

TGenericDataSet* NewGroupDataset()
{
    if (IEventData* ev = OpenEvent())
        return ev->CreateGroupDataset();
    return new TWrappedDataSet("guestgroup-data");
}

bool GuestEventLoading()
{
    TProgramState* ps = ProgramState();
    return ps && ps->Loading();
}
