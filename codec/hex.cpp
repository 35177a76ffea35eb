// Hexadecimal decoding (0-9, a-f, either case).
#include "nibbles.h"
#include "tarnel.h"

namespace {
constexpr tarnel::NibbleTable kHex = tarnel::make_nibble_table("0123456789abcdef");
}  // namespace

void tarnel_hex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles(dst, text, n, kHex);
}
