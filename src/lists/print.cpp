// The listing printer: one line form for each kind of item.
#include <cstring>
#include <vector>

#include "base/output.h"
#include "base/text.h"
#include "lists/list.h"

namespace {

// The text of an item and its length; a null text prints as printf's "%s"
// gives it.
struct sText {
  const char *Text;
  std::size_t Length;
};

sText TextOf(const sListItem *p) {
  if (!p->Label)
    return {"(null)", 6};
  return {p->Label, p->Length};
}

// The most that the line of p can take: its prefix, its text, the fixed
// parts and the words of an instruction.
std::size_t LineBound(const sListItem *p, std::size_t PrefixLength) {
  const std::size_t Words = p->Type == TypeDisas ? p->PointTo / 2u : 0;
  return PrefixLength + TextOf(p).Length + 80 + 5 * Words;
}

// The offset column after Tabs more tabs (0 to 4), as one piece of 16
// bytes: the room holds 16 bytes from any of its starts.
constexpr std::size_t OffsetColumnLength = 16;
constexpr char OffsetColumn[OffsetColumnLength + 4 + 1] = "\t\t\t\t; Offset : $";
TextWriter &PutOffsetColumn(TextWriter &w, std::size_t Tabs) {
  return w.Block<OffsetColumnLength>(OffsetColumn + 4 - Tabs, OffsetColumnLength - 4 + Tabs);
}

// Writes the line of p into the room [At, End) and gives where it ends. The
// writer lives here, not behind a reference, so that its position can stay in
// a register: the characters it stores could otherwise be the writer itself.
char *PutLine(char *At, char *End, const char *str, std::size_t PrefixLength, const sListItem *p,
              const tBuffer *Image) {
  TextWriter w(At, End);
  const sText t = TextOf(p);
  if (PrefixLength)
    w.Text(str, PrefixLength);
  switch (p->Type) {
  case TypeLabel: {
    w.Text(t.Text, t.Length) << ":\t";
    // One more tab for each of the columns 8, 16, 24 and 32 still ahead.
    PutOffsetColumn(w, t.Length < 32 ? 4 - t.Length / 8 : 0).Hex4(p->Offset) << "\n";
    break;
  }
  case TypeDisas:
  case TypeData: {
    (w << "\t").Text(t.Text, t.Length);
    // The operands follow the first tab, a few characters in; a tab, and one
    // more for each of the columns 8 and 16 that they leave ahead.
    // (A mnemonic is a few characters: they are looked at here first.)
    std::size_t Tab = 0;
    while (Tab < t.Length && Tab < 12 && t.Text[Tab] != '\t')
      ++Tab;
    if (Tab == 12 && Tab < t.Length) {
      const void *Found = std::memchr(t.Text + Tab, '\t', t.Length - Tab);
      Tab = Found ? std::size_t(static_cast<const char *>(Found) - t.Text) : t.Length;
    }
    const std::size_t Operands = Tab < t.Length ? t.Length - 1 - Tab : 0;
    // The offset, and for an instruction " : " before its words, as one
    // piece of 8 bytes.
    char Piece[8] = {0, 0, 0, 0, ' ', ':', ' ', 0};
    std::memcpy(Piece, HexPairs.Of[p->Offset >> 8], 2);
    std::memcpy(Piece + 2, HexPairs.Of[p->Offset & 0xFF], 2);
    PutOffsetColumn(w, 1 + (Operands < 16 ? 2 - Operands / 8 : 0))
        .Block<8>(Piece, p->Type == TypeDisas ? 7 : 4);
    if (p->Type == TypeDisas) {
      // The words of the instruction, from the image (0 for those past it).
      const unsigned NbWords = p->PointTo / 2u;
      if (Image && InImage(Image, p->Offset, 2 * std::size_t(NbWords))) {
        // "XXXX " of each word, as one piece of 8 bytes.
        const byte *Words = Image->File + p->Offset;
        for (unsigned i = 0; i < NbWords; ++i) {
          char Piece[8] = {0, 0, 0, 0, ' ', 0, 0, 0};
          std::memcpy(Piece, HexPairs.Of[Words[2 * i]], 2);
          std::memcpy(Piece + 2, HexPairs.Of[Words[2 * i + 1]], 2);
          w.Block<8>(Piece, 5);
        }
      } else {
        for (unsigned i = 0; i < NbWords; ++i) {
          word Value = 0;
          if (Image)
            WordAt(Image, std::size_t(p->Offset) + 2 * i, Value);
          w.Hex4(Value).Char(' ');
        }
      }
    }
    w << "\n";
    break;
  }
  case TypeTexte:
    w.Text(t.Text, t.Length) << "\n";
    break;
  case TypeROM_CALL:
  case TypeRAM_CALL:
  case TypeImported:
  case TypeBSS:
    ((w << "Imported item : ").Text(t.Text, t.Length) << " at offset $").Hex4(p->Offset);
    (w << ", points to $").Hex4(p->PointTo) << "\n";
    break;
  case TypeReloc:
    ((w << "Reloc item at : $").Hex4(p->Offset) << " that points to : $").Hex4(p->PointTo);
    (w << " = label : ").Text(t.Text, t.Length) << "\n";
    break;
  case TypeEntryPoint:
    ((w << "Entry point at offset : $").Hex4(p->Offset) << ", label : ").Text(t.Text, t.Length)
        << "\n";
    break;
  default:
    break;
  }
  return w.End();
}

} // namespace

void List::Print(const char *str, const tBuffer *Image) {
  if (!str)
    str = "(null)";
  const std::size_t PrefixLength = std::strlen(str);
  std::vector<char> Long; // the room of a line longer than the buffer
  // The items of a sorted list lie all over the pools: a second walk runs a
  // few items ahead, so that each item and its text are on their way while
  // the lines before it are written.
  constexpr int ItemsAhead = 8;
  const sListItem *Ahead = First;
  for (int i = 0; i < ItemsAhead && Ahead; ++i)
    Ahead = Ahead->Next;
  for (sListItem *p = First; p; p = p->Next) {
    if (Ahead) {
      __builtin_prefetch(Ahead->Label);
      Ahead = Ahead->Next;
    }
    if (p->Type == TypeAny || p->Type > TypeBSS)
      continue; // no line, not even the prefix
    // A line is written right into the output buffer; one longer than the
    // buffer (a name of thousands of characters) goes through a room of its own.
    const std::size_t Bound = LineBound(p, PrefixLength) + 1;
    char *At = Out.Room(Bound);
    const bool InRoom = At != nullptr;
    if (!InRoom) {
      Long.resize(Bound);
      At = Long.data();
    }
    char *Ends = PutLine(At, At + Bound, str, PrefixLength, p, Image);
    if (InRoom)
      Out.Wrote(Ends);
    else
      Out.Put(At, std::size_t(Ends - At));
  }
}
