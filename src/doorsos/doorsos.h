// The DoorsOS program reader: the header, the import, ROM-call, RAM-call,
// relocation, BSS and export tables and the DB92 debugger names.
#pragma once

#include "base/image.h"
#include "lists/list.h"

// Reads the tables of the program in Image. Returns one item per stored
// reference; adds labels, entry points and texts to the global lists and
// hides the bytes that belong to the format.
List ReadImported(tBuffer *Image);
