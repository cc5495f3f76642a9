// The pools behind the item lists: items, texts and index tables.
#pragma once

#include <cstddef>

#include "lists/list.h"

// An item; a released one is the next taken.
sListItem *TakeItem();
void ReleaseItem(sListItem *Item);

// Room for a text of Size bytes. Texts stay until ReleasePools.
char *TakeText(std::size_t Size);

// A table of 65,536 item pointers, all null; a released one is the next taken.
tOffsetIndex TakeIndexTable();
void ReleaseIndexTable(tOffsetIndex Table);
