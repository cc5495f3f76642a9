// The index by offset of a list (see tOffsetIndex).
#pragma once

#include "lists/item.h"

// A table for the list that starts at First, every item in it.
tOffsetIndex BuildIndex(sListItem *First);

// Links Item, the newest of its offset in list order, into the table.
void IndexAppend(tOffsetIndex Table, sListItem *Item);

// Unlinks Item from the table; false (and no change) when the table does not
// hold this very item.
bool IndexRemove(tOffsetIndex Table, sListItem *Item);
