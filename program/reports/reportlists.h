#pragma once
// Guest and seat lists of reports: GUESTLIST and SEATLIST with their
// COLUMNFIELDs and selections.

class TOV_DocCommand;
class TGuestReport;
class TSeatReport;

void RunGuestList(TOV_DocCommand* command);
void RunSeatList(TOV_DocCommand* command);
// COLUMNFIELD, GUESTSELECTION, SEATSELECTION and sel-condition inside a list.
void RunListPart(TOV_DocCommand* command);
