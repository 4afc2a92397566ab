#pragma once
// The services guests, guest groups and seats reach beyond eventservices.h:
// the score tables' link values (the guest score), and helpers over the
// installed event, role configuration and defaulting services that guests
// use everywhere. Tests install fakes through eventservices.h and
// GuestScoresService().

#include "foundation/dataset.h"
#include "rooms/eventservices.h"

#include <QString>

class TOV_Guest;

// A plain data set whose XML form wraps its fields in one element
// ("guest-data", "guestgroup-data"): the guest and group data sets made when
// no event is open.
class TWrappedDataSet : public TGenericDataSet {
public:
    explicit TWrappedDataSet(const char* element) : element_(element) {}
    void writexml(QIODevice& out) override;

private:
    const char* element_;
};

// ---------------------------------------------------------------------------
// Link scores (the score tables of the guest and table scores)

class IGuestScores {
public:
    virtual ~IGuestScores() = default;
    // The value (-1..1) of a link of that preference at that seat distance.
    virtual float GuestLinkValue(int preference, float distance) = 0;
    // The value of a link whose partner sits at another table or nowhere.
    virtual float ValueFar(int preference) = 0;
};

// The installed score tables; nullptr: guest scores stay as they are.
IGuestScores*& GuestScoresService();

// ---- Helpers over the installed services --------------------------------------

// The role with that id in the role configuration of `event` (the
// program's without one); nullptr without role configuration or role.
IRole* FindGuestRole(int id, IEventData* event = nullptr);
// The guest data set of a new guest from its one-line field text (first
// name, surname, symbolic name, city, country, phone, e-mail); the guest's
// event makes it, else (no event) a plain data set that writes the same XML.
TGenericDataSet* NewGuestDataset(const QString& line, IEventData* event);
TGenericDataSet* NewGroupDataset(IEventData* event);
