// The text writer against the printf conversions it stands for, and its room.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "base/text.h"

namespace {

// Checks the number output of TextWriter against snprintf, then its behaviour in rooms too small
// for the text, then CopyBytes on lengths 0 to 40. Printf is the reference side of the first
// check. The other two fill a buffer with '#' and hand over a part that starts at index 4, so a
// write just outside that part changes a guard byte.
std::string Printf(const char *Format, long Value, int Width = 0) {
  char Buffer[64];
  // A nonzero Width goes in ahead of Value for the * in the format; the digit counts used here
  // start at 1, so 0 can stand for no width.
  if (Width)
    std::snprintf(Buffer, sizeof Buffer, Format, Width, Value);
  else
    std::snprintf(Buffer, sizeof Buffer, Format, Value);
  return Buffer;
}

TEST(TextWriter, NumbersReadAsPrintfWritesThem) {
  const long Values[] = {0,      1,      9,       10,      15,         16,      0x7F,
                         0x80,   0xFF,   0x100,   0xFFF,   0x1000,     0xFFFF,  0x10000,
                         0x12345, -1,    -9,      -10,     -32768,     LONG_MAX, LONG_MIN};
  for (long v : Values) {
    SCOPED_TRACE(v);
    char Room[64];
    {
      TextWriter w(Room);
      w.Dec(v);
      EXPECT_EQ(std::string(Room, w.Length()), Printf("%ld", v));
    }
    const unsigned long u = static_cast<unsigned long>(v);
    // Digits is a minimum, as a printf width is: 0xF with 4 gives 000F, while 0x12345 with 2 still
    // gives 12345.
    for (int Digits : {1, 2, 3, 4, 8}) {
      TextWriter w(Room);
      w.Hex(u, Digits);
      EXPECT_EQ(std::string(Room, w.Length()), Printf("%0*lX", static_cast<long>(u), Digits));
    }
    // A larger value would lose its upper bits in the cast, 0x100 becoming 0, while the printf
    // side would still write 100. Negative values are very large as unsigned and are skipped too.
    if (u <= 0xFF) {
      TextWriter w(Room);
      w.Hex2(static_cast<unsigned char>(u));
      EXPECT_EQ(std::string(Room, w.Length()), Printf("%02lX", v));
    }
    if (u <= 0xFFFFFFFFul) {
      TextWriter w(Room);
      w.Hex4(static_cast<unsigned>(u));
      EXPECT_EQ(std::string(Room, w.Length()), Printf("%04lX", static_cast<long>(u)));
    }
  }
}

// Whatever is written, the room keeps its last byte for the NUL and nothing
// goes past it; what does not fit is cut, number digits included.
TEST(TextWriter, NothingGoesPastTheRoom) {
  struct Case {
    const char *Name;
    void (*Write)(TextWriter &);
    const char *Whole;
  };
  const Case Cases[] = {
      {"literal", [](TextWriter &w) { w << "abcdefgh"; }, "abcdefgh"},
      {"text", [](TextWriter &w) { w.Text("abcdefgh", 8); }, "abcdefgh"},
      {"null text", [](TextWriter &w) { w.Text(nullptr); }, "(null)"},
      {"characters", [](TextWriter &w) { w.Char('a').Char('b').Char('c').Char('d'); }, "abcd"},
      {"repeat", [](TextWriter &w) { w.Repeat('\t', 6); }, "\t\t\t\t\t\t"},
      {"decimal", [](TextWriter &w) { w.Dec(-1234567); }, "-1234567"},
      {"hexadecimal", [](TextWriter &w) { w.Hex(0xABCDEF, 8); }, "00ABCDEF"},
      {"byte", [](TextWriter &w) { w.Hex2(0xA5).Hex2(0x0F); }, "A50F"},
      {"word", [](TextWriter &w) { w.Hex4(0xBEEF).Hex4(0x0042); }, "BEEF0042"},
  };
  for (const Case &c : Cases) {
    const std::string Whole = c.Whole;
    // Size 1 has room for the NUL alone. For eight characters 9 is the first size that fits them
    // all, and 10 leaves a byte unused.
    for (std::size_t Size = 1; Size <= Whole.size() + 2; ++Size) {
      SCOPED_TRACE(std::string(c.Name) + ", room of " + std::to_string(Size));
      char Guarded[32];
      std::fill(std::begin(Guarded), std::end(Guarded), '#');
      TextWriter w(Guarded + 4, Guarded + 4 + Size);
      c.Write(w);
      // Cutting keeps the leading characters: -1234567 in a room of 5 leaves -123.
      const std::size_t Kept = std::min(Whole.size(), Size - 1);
      EXPECT_EQ(w.Length(), Kept);
      // Reading up to the NUL checks that the terminator is in place as well, since the buffer
      // held '#' before.
      EXPECT_EQ(std::string(Guarded + 4), Whole.substr(0, Kept));
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Guarded[i], '#');
      for (std::size_t i = 4 + Size; i < sizeof Guarded; ++i)
        EXPECT_EQ(Guarded[i], '#');
    }
  }
}

TEST(CopyBytes, EveryShortLengthCopiesExactlyItsBytes) {
  // The source is a heap block of exactly n bytes, so that a sanitized build
  // catches any read outside it; the destination has guard bytes around it.
  for (std::size_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    std::unique_ptr<char[]> From(new char[n ? n : 1]);
    for (std::size_t i = 0; i < n; ++i)
      From[i] = static_cast<char>('a' + i % 26);
    // The longest copy fills indexes 4 to 43 and leaves 12 guard bytes behind it.
    char To[48 + 8];
    std::fill(std::begin(To), std::end(To), '#');
    CopyBytes(To + 4, From.get(), n);
    EXPECT_EQ(std::string(To + 4, n), std::string(From.get(), n));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(To[i], '#');
    for (std::size_t i = 4 + n; i < sizeof To; ++i)
      EXPECT_EQ(To[i], '#');
  }
}

} // namespace
