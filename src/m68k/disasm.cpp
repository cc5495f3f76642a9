// The trace step: what the decoder gave, tied to the program's lists.
//
// The decoder reads bytes only. Here an instruction meets the rest of the
// program: the stored references (ListImported) that its operands show by
// name, which then leave the list; the labels of the offsets that it reaches;
// the line in ListDisas; the flag bytes of its words; the targets that the
// trace goes on with (ListEntryPoints).
#include "m68k/disasm.h"

#include <cstdint>
#include <cstring>

#include "base/image.h"
#include "base/output.h"
#include "base/text.h"
#include "run/model.h"
#include "run/run.h"

bool KeepDecodings = true;

namespace {

// A stored reference that an operand holds in one word must be marked as a
// word reference (bit 15 of PointTo) by the program's tables; a longword
// reference there means the tables and the code disagree, and nothing sound
// can be listed.
void CheckWordReference(const sListItem *Item) {
  if (!(Item->PointTo & 0x8000)) {
    Err << "Erreur : RAM call should be WORD.\n";
    ExitRun(1);
  }
}

// What an operand meets: the label of the offset it reaches, made if there
// is none, or the stored reference at its extension words, checked. Gives
// the reference, if any, and the name the operand prints: the reference's or
// the label's. An operand whose words lie past the image meets nothing.
[[gnu::always_inline]] inline sListItem *Meet(const sOperand &o, sOperandName &Name) {
  if (!o.Inside)
    return nullptr;
  if (o.Lookup) {
    sListItem *Item = ListImported.Search(o.At);
    if (Item) {
      if (o.WordLookup)
        CheckWordReference(Item);
      Name = {Item->Label, Item->Length, true};
      return Item;
    }
  }
  if (o.Mode == ModePCDisp || o.Mode == ModeBranch) {
    const sLabelName Label = LabelName(o.Target);
    Name = {Label.Text, Label.Length, false};
  }
  return nullptr;
}

// A target to trace, named as its label. Names: those of the operands, one
// of which most often is the label of the target.
void AddEntryPoint(word Target, const sInstruction &I, const sOperandName (&Names)[2]) {
  for (int i = 0; i < I.NbOperands; ++i) {
    const sOperand &o = I.Operands[i];
    if ((o.Mode == ModePCDisp || o.Mode == ModeBranch) && o.Target == Target &&
        Names[i].Text && !Names[i].Reference) {
      ListEntryPoints.AddShared(TypeEntryPoint, Target, const_cast<char *>(Names[i].Text),
                                Names[i].Length, 0);
      return;
    }
  }
  const sLabelName Name = LabelName(Target);
  ListEntryPoints.AddShared(TypeEntryPoint, Target, Name.Text, Name.Length, 0);
}

void Remove(sListItem *Item, word Line) {
  Model.Shown.push_back({Line, Item->Offset});
  ListImported.Rm(Item);
}

// [n]: eight flag bytes of which the first n say code, the others nothing.
struct sCodeMarks {
  byte Of[9][8];
};
constexpr sCodeMarks MakeCodeMarks() {
  sCodeMarks m{};
  for (unsigned n = 0; n <= 8; ++n)
    for (unsigned i = 0; i < n; ++i)
      m.Of[n][i] = FlagCode;
  return m;
}
constexpr sCodeMarks CodeMarks = MakeCodeMarks();

// The room of a line with names too long for a text block; too large for
// the stack.
char Line[LineTextMax];

// The instruction's line in ListDisas. It is written straight into the text
// pool, which keeps what it takes, after its item and what is kept of the
// decoding (the item's Before); only a line with names of thousands of
// characters is written aside and copied, alone.
constexpr std::size_t KeptBytes = sizeof(sKeptInstruction);
static_assert(KeptBytes < 256, "an item's Before counts it");
[[gnu::always_inline]] inline void AddLine(const sInstruction &I, const sOperandName (&Names)[2]) {
  const std::size_t Kept = KeepDecodings ? KeptBytes : 0;
  const std::size_t Bound = Kept + LineTextBound(Names) + 1;
  if (Bound <= ItemTextRoomMax) {
    char *Room;
    sListItem *Item = TakeItemWithTextRoom(Bound, Room);
    if (Kept)
      KeepInstruction(I, Room);
    char *Text = Room + Kept;
    char *Operands;
    char *End = PutListingLine(Text, I, Names, Operands);
    *End = '\0';
    const std::size_t Length = static_cast<std::size_t>(End - Text);
    KeepText(Room, Kept + Length + 1); // with its NUL
    ListDisas.AddSharedItem(Item, TypeDisas, I.Offset, Text, Length, I.Length);
    Item->Before = static_cast<std::uint8_t>(Kept);
    Item->Tabs = TabsToOffsetColumn(static_cast<std::size_t>(End - Operands));
    return;
  }
  TextWriter w(Line);
  FormatListingLine(I, Names, w);
  ListDisas.Add(TypeDisas, I.Offset, Line, w.Length(), I.Length);
}

// One instruction, as Disasm; inline in the loop of a whole run.
[[gnu::always_inline]] inline byte *Step(byte *pCode) {
  if (!Buffer || !pCode)
    return nullptr;
  const std::ptrdiff_t Start = pCode - Buffer->File;
  if (Start < 0 || Start >= Buffer->Size)
    return nullptr;
  const word Offset = static_cast<word>(Start);
  if ((Buffer->Flags[Offset] & FlagCode) || ListStopPoints.Search(Offset))
    return nullptr;
  sInstruction I;
  if (!DecodeInstruction(Buffer, Offset, I))
    return nullptr; // the opcode's second byte lies past the image

  // The rows tried and refused first meet what they read, in order; of a
  // word that no row fits, the reference that the last row tried met is
  // taken with it.
  sListItem *LastTaken = nullptr;
  for (int t = 0; t < I.NbTrials; ++t) {
    sOperandName Ignored;
    sListItem *Item = Meet(I.Trials[t].Operand, Ignored);
    if (Item && I.Trials[t].Try == I.LastTry)
      LastTaken = Item;
  }

  sOperandName Names[2];
  bool Shown[2] = {false, false};
  std::int32_t RelocTarget[2] = {-1, -1};
  if (I.Row >= 0) {
    sListItem *Items[2] = {nullptr, nullptr};
    for (int i = 0; i < I.NbOperands; ++i) {
      Items[i] = Meet(I.Operands[i], Names[i]);
      if (Items[i]) {
        Shown[i] = true;
        if (Items[i]->Type == TypeReloc)
          RelocTarget[i] = Items[i]->PointTo;
      }
    }
    // An instruction cut off by the end of the image is not listed: the flow
    // ends and its bytes are left to the data lines, stored references
    // included.
    if (I.Overrun)
      return nullptr;
    AddLine(I, Names);
    // The references whose names the operands printed are shown here, not as
    // data.
    for (sListItem *Item : Items)
      if (Item)
        Remove(Item, Offset);
  } else {
    if (LastTaken)
      ListImported.Rm(LastTaken);
    AddLine(I, Names);
  }
  // Its bytes are code. Those of an instruction of up to eight bytes, nearly
  // every one, are marked with one OR of eight flag bytes (those past it with
  // 0) when eight lie inside the image; the others a word at a time.
  const std::size_t Next = std::size_t(Offset) + I.Length;
  byte *Flags = Buffer->Flags + Offset;
  if (I.Length <= 8 && std::size_t(Offset) + 8 <= std::size_t(Buffer->Size)) {
    std::uint64_t Eight, Marks;
    std::memcpy(&Eight, Flags, 8);
    std::memcpy(&Marks, CodeMarks.Of[I.Length], 8);
    Eight |= Marks;
    std::memcpy(Flags, &Eight, 8);
  } else {
    for (std::size_t i = 0; i < I.Length; i += 2) {
      Flags[i] |= FlagCode;
      Flags[i + 1] |= FlagCode;
    }
  }

  // The flow, and the target that the trace goes on with: only a branch, a
  // call or a jump has one.
  if (I.Flow != FlowNext && I.Flow != FlowReturn) {
    const sFlowTarget Target = FlowTarget(I, Shown, RelocTarget);
    if (Target.Has)
      AddEntryPoint(Target.Target, I, Names);
  }
  const bool GoesOn = I.Flow == FlowNext || I.Flow == FlowConditional || I.Flow == FlowCall;
  return GoesOn ? Buffer->File + Next : nullptr;
}

} // namespace

byte *Disasm(byte *pCode) { return Step(pCode); }

void DisasmRun(byte *pCode) {
  while (pCode)
    pCode = Step(pCode);
}
