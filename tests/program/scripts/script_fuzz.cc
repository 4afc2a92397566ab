// libFuzzer target of the script files: the input is read as filters.xml
// and as defaulting.xml; whatever parses is run on a guest and a free seat.

#include "event/defaulter.h"
#include "event/filterset.h"
#include "foundation/dataset.h"
#include "platform/folders.h"
#include "rooms/guest.h"
#include "rooms/seat.h"
#include "support/program/eventservices_fake.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

// Texts that "$" expressions miss are recorded in the user's data folder:
// keep that in a folder of the run's own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir folder;
    ov::SetProgramFolder(folder.path());
    ov::SetUserDataFolder(folder.path() + "/user");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFakeEvent event;
    auto guest = std::make_unique<TOV_Guest>(new TGenericDataSet, event);
    guest->GuestData()->SetField("CITY", "Paris");
    auto seat = std::make_unique<TOV_Seat>(nullptr, TXYWH{0, 0, 60, 60});
    try {
        TOV_FilterSet filters(text, "fuzz.xml");
        for (int i = 0; i < filters.FilterCount(); ++i) {
            filters.FilterAt(i)->EvaluateFilter(guest->GuestData(), guest.get());
            filters.FilterAt(i)->EvaluateSeatFilter(seat.get());
        }
        QList<TOV_Guest*> list{guest.get()};
        for (int i = 0; i < filters.SorterCount(); ++i)
            filters.SorterAt(i)->DoSort(list);
    } catch (const EScriptFileError&) {
    }
    try {
        TOV_Defaulter defaulter(text, "fuzz.xml");
        TGenericDataSet ds;
        defaulter.DefaultGuestData(&ds, "IMPORT");
        defaulter.DefaultGroupData(&ds, "NEW_GROUP");
        defaulter.DefaultEventData(&ds);
    } catch (const EScriptFileError&) {
    }
    return 0;
}
