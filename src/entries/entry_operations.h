// The operations on a file's variations, as the exports and the command line
// call them: one header for the callers above entries/.
#ifndef FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
#define FLTSIM_ENTRIES_ENTRY_OPERATIONS_H

#include "entries/add_delete.h"
#include "entries/load_entries.h"
#include "entries/renumber.h"
#include "entries/write_entries.h"

#endif  // FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
