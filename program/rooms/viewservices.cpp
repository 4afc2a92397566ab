// The program-wide window references of the room object model.

#include "rooms/viewservices.h"

bool ShowPathPoints = true;

TLibraryWindow* FormTableLibrary = nullptr;
TLibraryWindow* FormSegmentLibrary = nullptr;
TLibraryWindow* FormTableEditor = nullptr;

void AnnounceLibraryObjectRemoval(TOV_Object* obj)
{
    for (TLibraryWindow* w : {FormTableLibrary, FormSegmentLibrary, FormTableEditor})
        if (w && obj)
            w->ObjectDeleted(obj);
}
