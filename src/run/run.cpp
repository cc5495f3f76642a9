#include "run/run.h"

#include <initializer_list>

#include "base/text.h"
#include "run/model.h"

// Constructed in this order, before the run starts.
List ListLabels;
List ListImported;
List ListEntryPoints;
List ListStopPoints;
List ListDisas;
List ListFirst;
tBuffer *Buffer = nullptr;
int FindStrings = 0;
int DumpSymbols = 0;

namespace {

// The number of the next generated label name, and the room it is made in.
int Num = 0;
char Tmp[32]; // "L" and up to eight digits; names past LFFF take five or more

} // namespace

sLabelName LabelName(word pOffset) {
  if (sListItem *Label = ListLabels.Search(pOffset))
    return {Label->Label, Label->Length};
  TextWriter Name(Tmp); // "L%03X"
  (Name << "L").Hex(static_cast<unsigned>(Num), 3);
  ListLabels.Add(TypeLabel, pOffset, Tmp, Name.Length(), 0);
  ++Num;
  return {ListLabels.Last->Label, Name.Length()};
}

void ResetRunState() {
  for (List *l : {&ListLabels, &ListImported, &ListEntryPoints, &ListStopPoints, &ListDisas,
                  &ListFirst})
    l->Free();
  FreeImage(Buffer); // before the region goes, which may hold its data
  Buffer = nullptr;
  ReleasePools();
  FindStrings = DumpSymbols = 0;
  Num = 0;
  ResetModel();
}
