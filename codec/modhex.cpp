// ModHex encoding and decoding.
#include "modhex.h"

#include "tarnel.h"

void tarnel_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles(dst, text, n, tarnel::kModhex);
}

void tarnel_modhex_encode(char *dst, const uint8_t *src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    dst[2 * i] = tarnel::kModhexAlphabet[src[i] >> 4];
    dst[2 * i + 1] = tarnel::kModhexAlphabet[src[i] & 0x0F];
  }
  dst[2 * n] = '\0';
}
