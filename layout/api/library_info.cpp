#include "ovlayout_api.h"

extern "C" OVL_EXPORT const char* getfileversioninfo(void)
{
    return "ovlayout 1.0.0";
}
