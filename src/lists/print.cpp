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

// The lines of labels, instructions and data, nearly all of a listing, are
// written with a bare cursor: the room holds LineBound's bytes, which is more
// than these forms ever take (the pieces of a known size below may write a
// few bytes past where the line goes on, never past the bound), so that no
// piece needs a check of its own.
inline char *Copy(char *At, const char *From, std::size_t n) {
  CopyBytes(At, From, n);
  return At + n;
}

// The offset column after Tabs more tabs, then "XXXX" of Offset and, when
// Words, " : ": Tabs + 12 + 4 (+ 3) bytes, from two pieces of 16 and 8.
inline char *PutOffsetColumnAt(char *At, std::size_t Tabs, word Offset, bool Words) {
  std::memcpy(At, OffsetColumn + 4 - Tabs, OffsetColumnLength);
  At += OffsetColumnLength - 4 + Tabs;
  char Piece[8] = {0, 0, 0, 0, ' ', ':', ' ', 0};
  std::memcpy(Piece, HexPairs.Of[Offset >> 8], 2);
  std::memcpy(Piece + 2, HexPairs.Of[Offset & 0xFF], 2);
  std::memcpy(At, Piece, 8);
  return At + (Words ? 7 : 4);
}

// "XXXX " of an instruction word, as one piece of 8 bytes.
inline char *PutWordAt(char *At, byte High, byte Low) {
  char Piece[8] = {0, 0, 0, 0, ' ', 0, 0, 0};
  std::memcpy(Piece, HexPairs.Of[High], 2);
  std::memcpy(Piece + 2, HexPairs.Of[Low], 2);
  std::memcpy(At, Piece, 8);
  return At + 5;
}

// A label line: the name, a colon and tabs up to the offset column.
char *PutLabelLine(char *At, const sText &t, word Offset) {
  At = Copy(At, t.Text, t.Length);
  *At++ = ':';
  *At++ = '\t';
  // One more tab for each of the columns 8, 16, 24 and 32 still ahead.
  At = PutOffsetColumnAt(At, t.Length < 32 ? 4 - t.Length / 8 : 0, Offset, false);
  *At++ = '\n';
  return At;
}

// The tabs after a line's text up to its offset column: the operands follow
// the first tab, a few characters in. (A mnemonic is a few characters: they
// are looked at here first.)
std::size_t TabsAfter(const sText &t) {
  std::size_t Tab = 0;
  while (Tab < t.Length && Tab < 12 && t.Text[Tab] != '\t')
    ++Tab;
  if (Tab == 12 && Tab < t.Length) {
    const void *Found = std::memchr(t.Text + Tab, '\t', t.Length - Tab);
    Tab = Found ? std::size_t(static_cast<const char *>(Found) - t.Text) : t.Length;
  }
  return TabsToOffsetColumn(Tab < t.Length ? t.Length - 1 - Tab : 0);
}

// An instruction or data line: a tab, the text, the offset column, and for
// an instruction its words from Image.
char *PutCodeLine(char *At, const sText &t, const sListItem *p, const tBuffer *Image) {
  *At++ = '\t';
  At = Copy(At, t.Text, t.Length);
  const bool Code = p->Type == TypeDisas;
  At = PutOffsetColumnAt(At, p->Tabs ? p->Tabs : TabsAfter(t), p->Offset, Code);
  if (Code) {
    // The words of the instruction, from the image (0 for those past it).
    const unsigned NbWords = p->PointTo / 2u;
    if (Image && InImage(Image, p->Offset, 2 * std::size_t(NbWords))) {
      const byte *Words = Image->File + p->Offset;
      for (unsigned i = 0; i < NbWords; ++i)
        At = PutWordAt(At, Words[2 * i], Words[2 * i + 1]);
    } else {
      for (unsigned i = 0; i < NbWords; ++i) {
        word Value = 0;
        if (Image)
          WordAt(Image, std::size_t(p->Offset) + 2 * i, Value);
        At = PutWordAt(At, static_cast<byte>(Value >> 8), static_cast<byte>(Value & 0xFF));
      }
    }
  }
  *At++ = '\n';
  return At;
}

// Writes the line of p into the room [At, End) and gives where it ends. The
// writer lives here, not behind a reference, so that its position can stay in
// a register: the characters it stores could otherwise be the writer itself.
char *PutLine(char *At, char *End, const char *str, std::size_t PrefixLength, const sListItem *p,
              const tBuffer *Image) {
  const sText t = TextOf(p);
  if (p->Type == TypeLabel || p->Type == TypeDisas || p->Type == TypeData) {
    if (PrefixLength)
      At = Copy(At, str, PrefixLength);
    return p->Type == TypeLabel ? PutLabelLine(At, t, p->Offset) : PutCodeLine(At, t, p, Image);
  }
  TextWriter w(At, End);
  if (PrefixLength)
    w.Text(str, PrefixLength);
  switch (p->Type) {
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

// Puts the line of p on standard output, right in the output buffer; one
// longer than the buffer (a name of thousands of characters) goes through
// the room Long.
inline void PutItem(const sListItem *p, const char *str, std::size_t PrefixLength,
                    const tBuffer *Image, std::vector<char> &Long) {
  if (p->Type == TypeAny || p->Type > TypeBSS)
    return; // no line, not even the prefix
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

} // namespace

void List::Print(const char *str, const tBuffer *Image) {
  if (!str)
    str = "(null)";
  const std::size_t PrefixLength = std::strlen(str);
  std::vector<char> Long; // the room of a line longer than the buffer
  // The items of a sorted list lie all over the pools: a second walk runs a
  // few items ahead, so that each item and its text are on their way while
  // the lines before it are written.
  constexpr int ItemsAhead = 16;
  const sListItem *Ahead = First;
  for (int i = 0; i < ItemsAhead && Ahead; ++i)
    Ahead = Ahead->Next;
  for (sListItem *p = First; p; p = p->Next) {
    if (Ahead) {
      __builtin_prefetch(Ahead->Label);
      Ahead = Ahead->Next;
    }
    PutItem(p, str, PrefixLength, Image, Long);
  }
}
