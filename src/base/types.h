// The basic types of doorstep: the calculator's bytes and big-endian words.
#pragma once

#include <cstdint>

using byte = std::uint8_t;
using word = std::uint16_t;
using longword = std::uint32_t;
