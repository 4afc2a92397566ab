// Stands in for the PostScript driver's creator until drivers/ps provides
// new_ps_output_driver; delete this file together with adding it there.
#include "drivers/driverfactory.h"

TPRTOutputDriver* new_ps_output_driver(TPRTDocument*, std::string&)
{
    return nullptr;
}
