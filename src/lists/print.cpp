// The listing printer: one line form for each kind of item.
#include <cstring>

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

// "; Offset : $%04X" and what ends the line of a label or a data line.
void PutOffsetComment(TextWriter &w, word Offset) { (w << "; Offset : $").Hex(Offset, 4); }

} // namespace

void List::Print(const char *str, const tBuffer *Image) {
  if (!str)
    str = "(null)";
  const std::size_t PrefixLength = std::strlen(str);
  char Line[160]; // everything of a line but its texts and the words past the first 16
  for (sListItem *p = First; p; p = p->Next) {
    if (p->Type == TypeAny || p->Type > TypeBSS)
      continue; // no line, not even the prefix
    Out.Put(str, PrefixLength);
    const sText t = TextOf(p);
    TextWriter w(Line);
    switch (p->Type) {
    case TypeLabel:
      Out.Put(t.Text, t.Length);
      w << ":\t";
      // One more tab for each of the columns 8, 16, 24 and 32 still ahead.
      w.Repeat('\t', t.Length < 32 ? 4 - t.Length / 8 : 0);
      PutOffsetComment(w, p->Offset);
      w << "\n";
      break;
    case TypeDisas:
    case TypeData: {
      Out.Put("\t", 1);
      Out.Put(t.Text, t.Length);
      // The operands follow the first tab, a few characters in.
      const void *Tab = std::memchr(t.Text, '\t', t.Length);
      const std::size_t Operands =
          Tab ? t.Length - 1 - static_cast<std::size_t>(static_cast<const char *>(Tab) - t.Text)
              : 0;
      w << "\t";
      w.Repeat('\t', Operands < 16 ? 2 - Operands / 8 : 0);
      PutOffsetComment(w, p->Offset);
      if (p->Type == TypeData) {
        w << "\n";
        break;
      }
      w << " : ";
      // The words of the instruction, from the image.
      for (unsigned i = 0; i < p->PointTo / 2u; ++i) {
        if (i % 16 == 15) { // the room holds 16 words at a time
          Out.Put(Line, w.Length());
          w = TextWriter(Line);
        }
        word Value = 0;
        if (Image)
          WordAt(Image, std::size_t(p->Offset) + 2 * i, Value);
        w.Hex(Value, 4).Char(' ');
      }
      w << "\n";
      break;
    }
    case TypeTexte:
      Out.Put(t.Text, t.Length);
      w << "\n";
      break;
    case TypeROM_CALL:
    case TypeRAM_CALL:
    case TypeImported:
    case TypeBSS:
      Out << "Imported item : ";
      Out.Put(t.Text, t.Length);
      (w << " at offset $").Hex(p->Offset, 4) << ", points to $";
      w.Hex(p->PointTo, 4) << "\n";
      break;
    case TypeReloc:
      (w << "Reloc item at : $").Hex(p->Offset, 4) << " that points to : $";
      w.Hex(p->PointTo, 4) << " = label : ";
      Out.Put(Line, w.Length());
      Out.Put(t.Text, t.Length);
      Out.Put("\n", 1);
      continue;
    case TypeEntryPoint:
      (w << "Entry point at offset : $").Hex(p->Offset, 4) << ", label : ";
      Out.Put(Line, w.Length());
      Out.Put(t.Text, t.Length);
      Out.Put("\n", 1);
      continue;
    default:
      break;
    }
    Out.Put(Line, w.Length());
  }
}
