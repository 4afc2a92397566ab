// Stands in for the PDF driver's creator until drivers/pdf provides
// new_pdf_output_driver; delete this file together with adding it there.
#include "drivers/driverfactory.h"

TPRTOutputDriver* new_pdf_output_driver(TPRTDocument*, std::string&, bool)
{
    return nullptr;
}
