/* The shared library's own translation unit. The exported functions live in
 * the api folder and are linked in whole; this file only gives the target a
 * source of its own. */
#include "ovlayout_api.h"
