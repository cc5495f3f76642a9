// The program image: the data of a calculator variable file, with one flag
// byte per data byte, and its one bounded reader.
#pragma once

#include <cstddef>

#include "base/types.h"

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

// The bytes before the data of the file that GetFile read last: its header
// fields and the length word (88 bytes).
constexpr std::size_t FileHeaderSize = 88;
const byte *LoadedFileHeader();

// Releases an image that GetFile gave, before the run's region is closed (a
// large program's data lies there).
void FreeImage(tBuffer *Image);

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
