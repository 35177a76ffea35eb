// Token decryption: ModHex text to one AES-128 block, then the FIPS 197
// inverse cipher through Nettle.
#include <nettle/aes.h>

#include <cstring>

#include "modhex.h"
#include "tarnel.h"

void tarnel_parse(const char *token, const uint8_t *key, uint8_t *dst) {
  uint8_t cipher[TARNEL_BLOCK_SIZE];
  tarnel::decode_nibbles(cipher, token, TARNEL_BLOCK_SIZE, tarnel::kModhex);

  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, dst, cipher);
  // The schedule is the key in another form: leave none of it on the stack.
  // explicit_bzero is a write the optimiser may not drop as dead.
  explicit_bzero(&ctx, sizeof ctx);
}
