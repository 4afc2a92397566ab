/*
 * Defines the shared counter that CountedObject raises on construction and lowers on destruction.
 */
#include "roomtestenv.h"

int CountedObject::live = 0;
