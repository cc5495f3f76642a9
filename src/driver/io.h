// The program image: the data of a calculator variable file, with one flag
// byte per data byte, and the calculator's big-endian words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/liste.h"

// Flag byte values.
constexpr byte FlagCode = 1;    // OR-ed in: the byte belongs to a disassembled instruction
constexpr byte FlagProgram = 2; // the byte belongs to the listed program body

struct tBuffer {
  byte *File;  // the program data, the tag 0xF3 last
  byte *Flags; // one flag byte per data byte
  char Name[9];
  word Size;   // number of data bytes
};

// Loads the variable file at Path; null when it cannot be opened, is too
// short, or its data does not end with the tag byte.
tBuffer *GetFile(const char *Path);

// The big-endian word at Bytes[0], Bytes[1].
inline word ToWord(const byte *Bytes) {
  return static_cast<word>((Bytes[0] << 8) | Bytes[1]);
}

// The one bounded reader over the image: true when the Count bytes from
// Offset lie inside the data of Image.
inline bool InImage(const tBuffer *Image, std::size_t Offset, std::size_t Count) {
  return Offset <= Image->Size && Count <= Image->Size - Offset;
}

// The word at Offset, or false (and Value untouched) when it is not inside.
inline bool WordAt(const tBuffer *Image, std::size_t Offset, word &Value) {
  if (!InImage(Image, Offset, 2))
    return false;
  Value = ToWord(Image->File + Offset);
  return true;
}

// Writes Value in upper-case hexadecimal at Out, with at least MinDigits
// digits (leading zeros), as "%0*lX" would; returns the end. At most 16
// characters are written.
inline char *PutHex(char *Out, unsigned long Value, int MinDigits = 1) {
  char Digits[16];
  int n = 0;
  do {
    Digits[n++] = "0123456789ABCDEF"[Value & 15];
    Value >>= 4;
  } while (Value || n < MinDigits);
  while (n)
    *Out++ = Digits[--n];
  return Out;
}
