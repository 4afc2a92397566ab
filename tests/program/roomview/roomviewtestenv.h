#pragma once
// The sample event opened as the shell opens it, with the shipped
// configuration, for the room view's tests.

#include "program/event/eventtestenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/table.h"

class SampleEventTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        ASSERT_TRUE(open(ReadAll(SourceFile("examples/sample_wedding.ove"))));
    }

    TOV_Group* room(int index = 0) { return event->RoomList()->RoomGroupAt(index); }

    // The guests of the event in list order.
    QList<TOV_Guest*> guests()
    {
        QList<TOV_Guest*> all;
        TPersonList* list = event->GuestList();
        for (int i = 0; i < list->count(); ++i)
            all << list->GuestAt(i);
        return all;
    }

    // The seats of a room, in tree order.
    QList<TOV_Seat*> seats(TOV_Group* r)
    {
        QList<TOV_Seat*> list;
        r->GetSeats(list);
        return list;
    }
};
