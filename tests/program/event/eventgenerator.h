#pragma once
// Events built in memory for the tests, the event file benchmark and the
// sample event tool (tools/sampleevent): the sample wedding (about 120
// guests, couples, families, relations, roles and two rooms) and generated
// large events (round tables of a given size, every seat taken, couples,
// families and wishes). Both need the event services installed and the
// program's role configuration in the main window.

#include <memory>

class TEventDataset;

// The sample wedding of examples/.
std::unique_ptr<TEventDataset> BuildSampleWedding();

// `tables` round tables of `seatsPerTable` seats in one room, a guest on
// every seat, a group per table, couples and two wishes per guest.
std::unique_ptr<TEventDataset> GenerateLargeEvent(int tables, int seatsPerTable);
