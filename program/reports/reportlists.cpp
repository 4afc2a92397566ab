#include "reports/reportlists.h"

#include "reports/reportdocument.h"

void RunGuestList(TOV_DocCommand*) {}
void RunSeatList(TOV_DocCommand*) {}
void RunListPart(TOV_DocCommand*) {}
