// The state of one run, shared by the whole process: the six lists, the
// loaded image, the two options, and label naming.
#pragma once

#include <cstddef>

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

// The name of the label at pOffset, with its length; a new "L%03X" name when
// there is none. It is the label item's own text, which stays as long as the
// pools do.
struct sLabelName {
  char *Text; // as the label item holds it (null if it holds none)
  std::size_t Length;
};
sLabelName LabelName(word pOffset);
inline const char *GetLabelName(word pOffset) { return LabelName(pOffset).Text; }

// Empties the lists, releases the image and the pools, and puts the options
// and the label numbering back as they are at start-up.
void ResetRunState();
