// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The values of each alphabet's characters, lane by lane, at one width:
// included by decode_blocks.h once per width, in that width's namespace,
// which names its vector type Lanes and its target TARNEL_BLOCKS_TARGET.
// The operations are decode_blocks.h's, overloaded on the width.
// Deliberately without an include guard.

// ModHex c b d e f g h i j k l n r t u v, either case, as 0 to 15, every
// other byte as 0: with bit 5 set and 'b' taken away, b to v lie at 0 to
// 20; d to l (2 to 10) keep that value, t to v (18 to 20) lose 5, b, n
// and r stand alone, and c, 0, adds nothing.
TARNEL_BLOCKS_TARGET Lanes values(Modhex, Lanes c, const Constants *k) {
  const Lanes w{};
  const Lanes x = step(sub(either(c, row(k->bit5, w)), row(k->b, w)));
  Lanes v = step(both(x, mask_at_most(sub(x, row(k->two, w)), row(k->eight, w))));
  v = step(either(
      v, both(sub(x, row(k->five, w)), mask_at_most(sub(x, row(k->eighteen, w)), row(k->two, w)))));
  v = step(either(v, both(row(k->one, w), mask_equal(x, zero(w)))));
  v = step(either(v, both(row(k->eleven, w), mask_equal(x, row(k->twelve, w)))));
  return either(v, both(row(k->twelve, w), mask_equal(x, row(k->sixteen, w))));
}

// 0-9, a-f and A-F as 0 to 15, every other byte as 0: digits unfolded,
// letters with bit 5 set; bytes from 0x80 wrap far above either range.
TARNEL_BLOCKS_TARGET Lanes values(Hex, Lanes c, const Constants *k) {
  const Lanes w{};
  const Lanes digit = sub(c, row(k->digit0, w));
  const Lanes digits = step(both(digit, mask_at_most(digit, row(k->nine, w))));
  const Lanes letter = sub(either(c, row(k->bit5, w)), row(k->a, w));
  return either(digits, both(add(letter, row(k->ten, w)), mask_at_most(letter, row(k->five, w))));
}
