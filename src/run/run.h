// The state of one run, shared by the whole process: the six lists, the
// loaded image, the two options, and label naming.
#pragma once

#include "base/image.h"
#include "lists/list.h"

extern List ListLabels;      // every label
extern List ListImported;    // stored references still to be shown by name
extern List ListEntryPoints; // queue of offsets to trace
extern List ListStopPoints;  // offsets where tracing stops
extern List ListDisas;       // instruction and data lines
extern List ListFirst;       // header, trailer and table texts
extern tBuffer *Buffer;      // the loaded image
extern int FindStrings;
extern int DumpSymbols;

// The name of the label at pOffset; a new "L%03X" name when there is none.
// The text stays valid until the next generated name.
const char *GetLabelName(word pOffset);

// Empties the lists, releases the image and the pools, and puts the options
// and the label numbering back as they are at start-up.
void ResetRunState();
