// The DoorsOS program reader: the header, the import, ROM-call, RAM-call,
// relocation, BSS and export tables and the DB92 debugger names.
#pragma once

#include <cstddef>

#include "base/image.h"
#include "base/text.h"
#include "lists/list.h"

// Reads the tables of the program in Image. Returns one item per stored
// reference; adds labels, entry points and texts to the global lists and
// hides the bytes that belong to the format.
List ReadImported(tBuffer *Image);

// The names that the listing gives the parts of the structure: a function
// of a library "LIBRARY@%04X" (and a library's own export, under the
// variable's name, likewise), a ROM call "_ROM_CALL_%03X", a RAM call
// "_RAM_CALL_%03X" of bits 0 to 13 of its number, a BSS offset "BSS%04X".
void PutFunctionName(TextWriter &w, const char *Library, std::size_t Length, word Number);
void PutCallName(TextWriter &w, bool Ram, word Number);
void PutBssName(TextWriter &w, word Offset);
