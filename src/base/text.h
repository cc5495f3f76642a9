// The one text writer. Every text doorstep makes (operands, mnemonics,
// listing lines, label names, the echo of the info file, the sort's progress
// and the messages) is written through it into a room of known size. It never
// writes past that room: what does not fit is left out, and the text in the
// room is always ended by a NUL, which the last byte is kept for. Numbers
// come out with the characters that the printf formats "%d", "%X" and "%0*X"
// give. A writer of a hot form whose size is bounded (an instruction's line)
// may Reserve its bound in the room and write there itself.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The two hexadecimal digits of each byte value, "00" to "FF".
struct sHexPairs {
  char Of[256][2];
};
constexpr sHexPairs MakeHexPairs() {
  sHexPairs Table{};
  for (int b = 0; b < 256; ++b) {
    Table.Of[b][0] = "0123456789ABCDEF"[b >> 4];
    Table.Of[b][1] = "0123456789ABCDEF"[b & 15];
  }
  return Table;
}
inline constexpr sHexPairs HexPairs = MakeHexPairs();

// The three decimal digits of 0 to 999, "000" to "999", four bytes apart,
// and four bytes more, so that four can be read from any of them.
struct sDecimalTriples {
  char Of[4 * 1000 + 4];
};
constexpr sDecimalTriples MakeDecimalTriples() {
  sDecimalTriples d{};
  for (int i = 0; i < 1000; ++i) {
    d.Of[4 * i] = static_cast<char>('0' + i / 100);
    d.Of[4 * i + 1] = static_cast<char>('0' + i / 10 % 10);
    d.Of[4 * i + 2] = static_cast<char>('0' + i % 10);
  }
  return d;
}
inline constexpr sDecimalTriples DecimalTriples = MakeDecimalTriples();

// "%u" of v, below 1,000,000, at At: one or two pieces of three digits, each
// moved whole from the table as four bytes, of which the digits are kept (the
// room must hold one byte past them). Gives where the number ends.
inline char *PutDecimal(char *At, unsigned v) {
  auto Significant = [](char *To, unsigned n) { // n below 1,000
    const unsigned Digits = n < 10 ? 1 : n < 100 ? 2 : 3;
    std::memcpy(To, DecimalTriples.Of + 4 * n + 3 - Digits, 4);
    return To + Digits;
  };
  if (v < 1000)
    return Significant(At, v);
  At = Significant(At, v / 1000);
  std::memcpy(At, DecimalTriples.Of + 4 * (v % 1000), 4);
  return At + 3;
}

// Copies n bytes. Most texts that doorstep moves are a few characters long
// (a mnemonic, a register, a label name), for which a call to memcpy costs
// more than the copy: up to 16 bytes are moved here with two overlapping
// moves of the largest width that fits, never touching a byte outside either
// range.
inline void CopyBytes(char *To, const char *From, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t Head, Tail;
    std::memcpy(&Head, From, 8);
    std::memcpy(&Tail, From + n - 8, 8);
    std::memcpy(To, &Head, 8);
    std::memcpy(To + n - 8, &Tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t Head, Tail;
    std::memcpy(&Head, From, 4);
    std::memcpy(&Tail, From + n - 4, 4);
    std::memcpy(To, &Head, 4);
    std::memcpy(To + n - 4, &Tail, 4);
  } else if (n < 4) {
    if (n) {
      To[0] = From[0];
      To[n / 2] = From[n / 2];
      To[n - 1] = From[n - 1];
    }
  } else {
    std::memcpy(To, From, n);
  }
}

class TextWriter {
public:
  // The room is [Begin, End), End > Begin.
  TextWriter(char *Begin, char *End) : Start(Begin), Pos(Begin), Limit(End - 1) { *Pos = '\0'; }
  template <std::size_t N>
  TextWriter(char (&Room)[N]) : TextWriter(Room, Room + N) {} // NOLINT: a room is a buffer

  template <std::size_t N> TextWriter &operator<<(const char (&Literal)[N]) {
    if (N - 1 > Room())
      return Text(Literal, N - 1);
    std::memcpy(Pos, Literal, N - 1); // a length known here: a few moves, no call
    Pos += N - 1;
    *Pos = '\0';
    return *this;
  }
  TextWriter &Text(const char *s, std::size_t n) {
    if (n > Room())
      n = Room();
    CopyBytes(Pos, s, n);
    Pos += n;
    *Pos = '\0';
    return *this;
  }
  // A piece of N bytes from From, of which only the first Keep count: with
  // room for all N, a few moves of a known size, the rest overwritten by
  // what follows. From must hold N bytes, Keep at most N.
  template <std::size_t N> TextWriter &Block(const char *From, std::size_t Keep) {
    if (N > Room())
      return Text(From, Keep);
    std::memcpy(Pos, From, N);
    Pos += Keep;
    *Pos = '\0';
    return *this;
  }
  // "%s": a null text reads "(null)".
  TextWriter &Text(const char *s) { return s ? Text(s, std::strlen(s)) : Text("(null)", 6); }
  TextWriter &Char(char c) {
    if (Pos < Limit) {
      *Pos++ = c;
      *Pos = '\0';
    }
    return *this;
  }
  TextWriter &Repeat(char c, std::size_t n) {
    if (n > Room())
      n = Room();
    for (std::size_t i = 0; i < n; ++i) // a few characters: no call
      Pos[i] = c;
    Pos += n;
    *Pos = '\0';
    return *this;
  }
  // "%ld"
  [[gnu::always_inline]] TextWriter &Dec(long Value) {
    if (Value >= 0 && Value <= 9) // a register number, most often
      return Char(static_cast<char>('0' + Value));
    if (Room() >= 20) { // the most digits, and a sign: straight into the room
      Pos = std::to_chars(Pos, Pos + Room(), Value).ptr;
      *Pos = '\0';
      return *this;
    }
    char Digits[24];
    return Text(Digits, static_cast<std::size_t>(
                            std::to_chars(Digits, Digits + sizeof Digits, Value).ptr - Digits));
  }
  // "%0*lX": upper-case hexadecimal with at least MinDigits digits.
  [[gnu::always_inline]] TextWriter &Hex(unsigned long Value, int MinDigits = 1) {
    if (Value > 0xFFFF || MinDigits > 4) {
      char Digits[16];
      const std::size_t Count = std::min<std::size_t>(LongHexDigits(Value, MinDigits, Digits), 16);
      return Text(Digits + 16 - Count, Count);
    }
    // The most frequent: the last digits of "%04X", from two pairs. With
    // room for four, they are moved as four bytes from the place where the
    // digits kept start, and the bytes past them written over.
    char Digits[8] = {};
    std::memcpy(Digits, HexPairs.Of[Value >> 8], 2);
    std::memcpy(Digits + 2, HexPairs.Of[Value & 0xFF], 2);
    const int Significant = Value >= 0x1000 ? 4 : Value >= 0x100 ? 3 : Value >= 0x10 ? 2 : 1;
    const int Count = std::max(Significant, MinDigits);
    if (Room() < 4)
      return Text(Digits + 4 - Count, static_cast<std::size_t>(Count));
    std::memcpy(Pos, Digits + 4 - Count, 4);
    Pos += Count;
    *Pos = '\0';
    return *this;
  }

  // "%02X" of a byte.
  TextWriter &Hex2(unsigned char Value) {
    if (Room() < 2)
      return Hex(Value, 2);
    std::memcpy(Pos, HexPairs.Of[Value], 2);
    Pos += 2;
    *Pos = '\0';
    return *this;
  }
  // "%04X" of a 16-bit value: the digit pairs of its two bytes.
  TextWriter &Hex4(unsigned Value) {
    if (Room() < 4 || Value > 0xFFFF)
      return Hex(Value, 4);
    std::memcpy(Pos, HexPairs.Of[Value >> 8], 2);
    std::memcpy(Pos + 2, HexPairs.Of[Value & 0xFF], 2);
    Pos += 4;
    *Pos = '\0';
    return *this;
  }

  std::size_t Length() const { return static_cast<std::size_t>(Pos - Start); }
  char *End() const { return Pos; }

  // Room for Count more bytes right at the position, for a writer of its own
  // that bounds what it writes; null when the room holds fewer. Advance then
  // keeps what was written, up to End (at most Count bytes on), and ends it.
  char *Reserve(std::size_t Count) { return Count <= Room() ? Pos : nullptr; }
  void Advance(char *NewEnd) {
    Pos = NewEnd;
    *Pos = '\0';
  }

private:
  std::size_t Room() const { return static_cast<std::size_t>(Limit - Pos); }
  // The digits of Hex for the others, at the end of Digits; gives how many.
  [[gnu::noinline]] static std::size_t LongHexDigits(unsigned long Value, int MinDigits,
                                                     char (&Digits)[16]) {
    const int Significant = Value ? (std::bit_width(Value) + 3) / 4 : 1;
    const int Count = std::min(std::max(Significant, MinDigits), 16);
    char *Digit = Digits + 16;
    int Left = Count;
    for (; Left >= 2; Left -= 2, Value >>= 8) {
      Digit -= 2;
      std::memcpy(Digit, HexPairs.Of[Value & 0xFF], 2);
    }
    if (Left)
      *--Digit = "0123456789ABCDEF"[Value & 15];
    return static_cast<std::size_t>(Count);
  }
  char *Start;
  char *Pos;
  char *Limit;
};
