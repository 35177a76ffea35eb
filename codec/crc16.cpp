// RFC 1662 FCS-16 (the PPP frame check sequence in HDLC-like framing):
// register initialised to 0xFFFF, bits taken least significant first with the
// reflected polynomial 0x8408 (x^16 + x^12 + x^5 + 1), no final complement.
#include <array>

#include "tarnel.h"

namespace {

// The byte-at-a-time table of RFC 1662, section C.2, computed at build time.
constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned reg = byte;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 1U) != 0 ? (reg >> 1) ^ 0x8408U : reg >> 1;
    }
    table[byte] = static_cast<uint16_t>(reg);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = make_table();

}  // namespace

uint16_t tarnel_crc16(const uint8_t *data, size_t n) {
  unsigned reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    reg = (reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFF];
  }
  return static_cast<uint16_t>(reg);
}
