// ModHex alphabet and decoding, shared inside the library by the public
// ModHex operations and the token parser.
#ifndef TARNEL_MODHEX_H
#define TARNEL_MODHEX_H

#include "nibbles.h"

namespace tarnel {

// Nibbles 0 to 15, in order: letters that sit in the same place on most
// keyboard layouts.
constexpr char kModhexAlphabet[17] = "cbdefghijklnrtuv";
constexpr NibbleTable kModhex = make_nibble_table(kModhexAlphabet);

}  // namespace tarnel

#endif  // TARNEL_MODHEX_H
