// The index by offset of a list (see sOffsetEnds).
#pragma once

#include "lists/list.h"

// A table for the list that starts at First, every item in it.
sOffsetEnds *BuildIndex(sListItem *First);

// Links Item, the newest of its offset in list order, into the table.
void IndexAppend(sOffsetEnds *Table, sListItem *Item);

// Unlinks Item from the table; false (and no change) when the table does not
// hold this very item.
bool IndexRemove(sOffsetEnds *Table, sListItem *Item);
