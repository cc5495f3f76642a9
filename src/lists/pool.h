// The pools behind the item lists: items, texts and index tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/list.h"

// An item; a released one is the next taken.
sListItem *TakeItem();
void ReleaseItem(sListItem *Item);
// Every item of the chain from First to Last, linked through Next, at once.
void ReleaseChain(sListItem *First, sListItem *Last);

// Room for a text of Size bytes. Texts stay until ReleasePools.
char *TakeText(std::size_t Size);

// N counters, all zero. They stay until ReleasePools.
std::uint32_t *TakeCounters(std::size_t N);

// A table of 65,536 item pointers, all null; a released one is the next taken.
tOffsetIndex TakeIndexTable();
void ReleaseIndexTable(tOffsetIndex Table);
