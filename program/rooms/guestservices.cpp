#include "rooms/guestservices.h"

#include "foundation/dataset.h"
#include "foundation/mainform.h"
#include "rooms/roomxml.h"

#include <QIODevice>

namespace {

// The guest and group data sets made when no event is open: plain data sets
// that write the same XML element around their fields.
class TWrappedDataSet : public TGenericDataSet {
public:
    explicit TWrappedDataSet(const char* element) : element_(element) {}

    void writexml(QIODevice& out) override
    {
        WriteXmlLine(out, QByteArray("<") + element_ + '>');
        TGenericDataSet::writexml(out);
        WriteXmlLine(out, QByteArray("</") + element_ + '>');
    }

private:
    const char* element_;
};

} // namespace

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
    TOVMainForm* mf = MainForm();
    return mf && mf->FLoading();
}

void MarkGuestEventModified()
{
    if (TOVMainForm* mf = MainForm())
        mf->SetEModified(true);
}
