// Decoding of two-character-a-byte texts over a 16-letter alphabet, shared
// by the hex and ModHex decoders. Internal to the library.
#ifndef TARNEL_NIBBLES_H
#define TARNEL_NIBBLES_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnel {

// Value of every byte as a nibble of the alphabet, 0 for bytes outside it.
// Built at compile time, so decoding is one load a character and never
// consults the locale.
using NibbleTable = std::array<uint8_t, 256>;

constexpr NibbleTable make_nibble_table(const char (&alphabet)[17]) {
  NibbleTable table{};
  for (uint8_t value = 0; value < 16; ++value) {
    const auto lower = static_cast<unsigned char>(alphabet[value]);
    table[lower] = value;
    if (lower >= 'a' && lower <= 'z') {
      table[lower - 'a' + 'A'] = value;
    }
  }
  return table;
}

// Writes n bytes to dst from the first 2n characters of text, high nibble
// first. A NUL ends the reading: it and all that would follow read as 0.
inline void decode_nibbles(uint8_t *dst, const char *text, size_t n, const NibbleTable &table) {
  size_t i = 0;
  for (; i < n; ++i) {
    const auto high = static_cast<unsigned char>(text[2 * i]);
    if (high == '\0') {
      break;
    }
    const auto low = static_cast<unsigned char>(text[2 * i + 1]);
    dst[i] = static_cast<uint8_t>(table[high] << 4 | table[low]);
    if (low == '\0') {
      ++i;
      break;
    }
  }
  for (; i < n; ++i) {
    dst[i] = 0;
  }
}

}  // namespace tarnel

#endif  // TARNEL_NIBBLES_H
