// The instruction cases of tests/cases/m68k.cases (its first lines describe
// the format): each case's words go through Disasm on a fresh image, and the
// line it records, its length, the flow and the entry point must be the ones
// written. A mismatch is reported at the case's line of the file.
//
// With DOORSTEP_REGEN_CASES set in the environment (tools/regen-m68k-cases),
// the test rewrites the expected part of every case from what Disasm gives
// now instead, for a change of output made on purpose.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "m68k_support.h"

namespace m68k {
namespace {

const char *const CasesPath = DOORSTEP_SOURCE_DIR "/tests/cases/m68k.cases";

constexpr word Origin = 0x100;
constexpr std::size_t ImageSize = 0x400;

// The part of a case that Disasm decides.
struct Result {
  std::string Text;
  word Length = 0;
  bool Ends = false;
  bool Entry = false; // one entry point, at tgt and named tgt
  bool operator==(const Result &) const = default;
};

struct Case {
  std::vector<word> Words;
  std::optional<word> Target; // labelled "tgt" before the call
  Result Want;
  std::string Head;    // the line up to and including "=>"
  std::string RawText; // between "=>" and the last "|", blanks included
  std::string RawRest; // after the last "|"
};

std::string Trim(const std::string &s) {
  const auto First = s.find_first_not_of(" \t");
  if (First == std::string::npos)
    return "";
  return s.substr(First, s.find_last_not_of(" \t") - First + 1);
}

std::string Escape(const std::string &s) {
  std::string Out;
  for (char c : s) {
    if (c == '\t')
      Out += "\\t";
    else if (c == '\n')
      Out += "\\n";
    else if (c == '\\')
      Out += "\\\\";
    else
      Out += c;
  }
  return Out;
}

bool Unescape(const std::string &s, std::string &Out) {
  Out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      Out += s[i];
      continue;
    }
    if (++i == s.size())
      return false;
    if (s[i] == 't')
      Out += '\t';
    else if (s[i] == 'n')
      Out += '\n';
    else if (s[i] == '\\')
      Out += '\\';
    else
      return false;
  }
  return true;
}

bool ParseHex(const std::string &s, unsigned long Max, unsigned long &Value) {
  if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789abcdefABCDEF") != s.npos)
    return false;
  Value = std::stoul(s, nullptr, 16);
  return Value <= Max;
}

// Reads one case line; returns what is wrong with it, or "".
std::string Parse(const std::string &Line, Case &c) {
  const auto Arrow = Line.find("=>");
  const auto Bar = Line.rfind('|');
  if (Arrow == std::string::npos || Bar == std::string::npos || Bar < Arrow)
    return "a case is WORDS [tgt=T] => TEXT | LENGTH FLOW [entry]";
  c.Head = Line.substr(0, Arrow + 2);
  c.RawText = Line.substr(Arrow + 2, Bar - Arrow - 2);
  c.RawRest = Line.substr(Bar + 1);

  std::istringstream Left(Line.substr(0, Arrow));
  for (std::string Token; Left >> Token;) {
    unsigned long Value = 0;
    if (Token.rfind("tgt=", 0) == 0 && !c.Target && ParseHex(Token.substr(4), 0xFFFF, Value))
      c.Target = static_cast<word>(Value);
    else if (Token.size() == 4 && !c.Target && ParseHex(Token, 0xFFFF, Value))
      c.Words.push_back(static_cast<word>(Value));
    else
      return "not a word or tgt=T: " + Token;
  }
  if (c.Words.empty())
    return "no instruction words";
  if (2 * c.Words.size() > ImageSize - Origin)
    return "too many words";
  if (!Unescape(Trim(c.RawText), c.Want.Text))
    return "an escape other than \\t, \\n or \\\\ in the text";

  std::istringstream Right(c.RawRest);
  std::string Length, Flow, Entry, Extra;
  Right >> Length >> Flow >> Entry >> Extra;
  if (Length.empty() || Length.size() > 2 || Length.find_first_not_of("0123456789") != Length.npos)
    return "LENGTH is a number of bytes";
  c.Want.Length = static_cast<word>(std::stoi(Length));
  if (Flow != "next" && Flow != "ends")
    return "FLOW is next or ends";
  c.Want.Ends = Flow == "ends";
  if ((!Entry.empty() && Entry != "entry") || !Extra.empty())
    return "only \"entry\" may follow FLOW";
  c.Want.Entry = !Entry.empty();
  if (c.Want.Entry && !c.Target)
    return "entry needs a tgt=T";
  return "";
}

// Runs a case. Returns what Disasm gave, in the terms of the file, or sets
// Problem when that cannot be written there.
Result RunCase(const Case &c, std::string &Problem) {
  std::vector<byte> Bytes(ImageSize, 0);
  std::size_t At = Origin;
  for (word w : c.Words) {
    Bytes[At++] = static_cast<byte>(w >> 8);
    Bytes[At++] = static_cast<byte>(w);
  }
  Install(Bytes);
  if (c.Target)
    ListLabels.Add(TypeLabel, *c.Target, "tgt", 0);
  const Outcome o = DisasmAt(Origin);
  Result Got;
  Problem.clear();
  if (!o.Recorded) {
    Problem = "no line recorded";
    return Got;
  }
  Got.Text = o.Text;
  Got.Length = o.Length;
  Got.Ends = o.Next == -1;
  if (ListDisas.card() != 1 || o.Offset != Origin)
    Problem = "not exactly one line, at $100";
  else if (!Got.Ends && o.Next != Origin + o.Length)
    Problem = "the flow goes on at " + std::to_string(o.Next) + ", not after the line";
  const std::vector<word> Entries = EntryOffsets();
  if (!Entries.empty()) {
    const sListItem *e = ListEntryPoints.First;
    Got.Entry = c.Target && Entries == std::vector<word>{*c.Target} &&
                std::string(e->Label) == "tgt" && e->Type == TypeEntryPoint && e->PointTo == 0;
    if (!Got.Entry)
      Problem = "entry points other than one at tgt, named tgt";
  }
  return Got;
}

std::string OutcomeText(const Result &e) {
  return std::to_string(e.Length) + (e.Ends ? " ends" : " next") + (e.Entry ? " entry" : "");
}

std::string Show(const Result &e) { return Escape(e.Text) + " | " + OutcomeText(e); }

// The case's line with the expected part of Got; the parts that stay the
// same keep their layout, a new text keeps the column of the "|".
std::string Rewrite(const Case &c, const Result &Got) {
  std::string Text = c.RawText, Rest = c.RawRest;
  if (Got.Text != c.Want.Text) {
    Text = " " + Escape(Got.Text) + " ";
    if (Text.size() < c.RawText.size())
      Text.append(c.RawText.size() - Text.size(), ' ');
  }
  if (OutcomeText(Got) != OutcomeText(c.Want))
    Rest = " " + OutcomeText(Got);
  return c.Head + Text + "|" + Rest;
}

TEST(InstructionCases, EveryCaseOfTheFile) {
  std::istringstream In(fixture::ReadFile(CasesPath));
  const bool Regenerate = std::getenv("DOORSTEP_REGEN_CASES") != nullptr;
  std::vector<std::string> Lines;
  std::vector<int> Changed;
  int Cases = 0;
  for (std::string Line; std::getline(In, Line);) {
    Lines.push_back(Line);
    const int Number = static_cast<int>(Lines.size());
    const std::string Content = Trim(Line);
    if (Content.empty() || Content[0] == '#')
      continue;
    ++Cases;
    Case c;
    const std::string Error = Parse(Line, c);
    if (!Error.empty()) {
      ADD_FAILURE_AT(CasesPath, Number) << Error << "\n  " << Line;
      continue;
    }
    std::string Problem;
    const Result Got = RunCase(c, Problem);
    if (Problem.empty() && Got == c.Want)
      continue;
    if (Regenerate && Problem.empty()) {
      Lines.back() = Rewrite(c, Got);
      Changed.push_back(Number);
      continue;
    }
    ADD_FAILURE_AT(CasesPath, Number)
        << Content << "\n  expected: " << Show(c.Want) << "\n  got:      " << Show(Got)
        << (Problem.empty() ? "" : "\n  and " + Problem);
  }
  EXPECT_GT(Cases, 0) << "no case in " << CasesPath;

  if (!Regenerate || testing::Test::HasFailure())
    return; // a file that cannot be read whole is left as it is
  std::string Text;
  for (const std::string &Line : Lines)
    Text += Line + '\n';
  fixture::WriteText(CasesPath, Text);
  std::printf("%s: %zu case(s) rewritten", CasesPath, Changed.size());
  for (int Number : Changed)
    std::printf(" %d", Number);
  std::printf("\n");
}

} // namespace
} // namespace m68k
