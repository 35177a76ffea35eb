// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Per-token cost of the codec operations on this CPU, beside Nettle's
// AES-128 and beside limits.h: what the same work costs at the least
// inside the library's rules; and a token's whole check beside the same
// check written with Nettle or OpenSSL and RFC 1662's table CRC. This
// file holds the library's cases, the limits' glue and the list of cases;
// inputs.h the inputs, peers.h the peers, report.h the timing and the
// report. Each call takes the next of 1024 random keys and tokens. The
// cases run interleaved, one slice of each per round, so that a machine
// whose speed drifts slows them all alike; each figure is the median over
// the rounds, and each ratio the median of the rounds' own ratios.
//
// Usage: codec_bench [ROUNDS]   (default 101)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "cpu.h"
#include "crc16_paths.h"
#include "decode_paths.h"
#include "inputs.h"
#include "parse_paths.h"
#include "peers.h"
#include "report.h"
#include "tarnel.h"
#include "test_support.h"
#include "verify.h"

#if defined(__x86_64__)
#include "aes_ni.h"
#include "limits.h"
#endif

using bench::Case;
using bench::fill_inputs;
using bench::g_bulk;
using bench::g_inputs;
using bench::g_out;
using bench::Inputs;
using bench::Kind;
using bench::kLast;
using bench::kLong;
using bench::kOpenssl;
using bench::kUid;
using bench::nettle;
using bench::nettle_validate;
using bench::openssl_validate;
using bench::print_report;
using bench::run_rounds;
using bench::table_crc16;
using bench::table_crc16_long;

namespace {

void parse(const Inputs &in) { tarnel_parse(in.token, in.key, g_out); }
void modhex_decode(const Inputs &in) { tarnel_modhex_decode(g_out, in.token, TARNEL_BLOCK_SIZE); }
void hex_decode(const Inputs &in) { tarnel_hex_decode(g_out, in.key_text, TARNEL_BLOCK_SIZE); }
void crc16(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(tarnel_crc16(in.cipher, TARNEL_BLOCK_SIZE));
}
void crc16_long(const Inputs &in) { g_out[0] = static_cast<uint8_t>(tarnel_crc16(in.bulk, kLong)); }
// A token's whole check, as a service runs it: the decryption, the
// checksum over the block, the uid and the counter against a device's
// record. tarnel_verify does it all; tarnel_parse and tarnel_crc16 are
// its limit, the uid's and the counter's comparisons left out; the peers
// do it as a caller of Nettle or OpenSSL would, with RFC 1662's table CRC.
void verify(const Inputs &in) {
  uint32_t seen = 0;
  g_out[0] = static_cast<uint8_t>(tarnel_verify(in.token, in.key, kUid, kLast, &seen));
  g_out[1] = static_cast<uint8_t>(seen);
}

// Each row of the harnesses' lists (backends.h) on the inputs, through
// the adapter of its number (tarnel_test::adapter): Of::at<kRow> runs row
// kRow of Of's list.
struct ParseOf {
  template <size_t kRow>
  static void at(const Inputs &in) {
    tarnel_test::kParse[kRow].call(in.token, in.key, g_out);
  }
};
struct BackendOf {
  template <size_t kRow>
  static void at(const Inputs &in) {
    tarnel_test::kBackends[kRow].call(g_out, in.cipher, in.key);
  }
};
struct ModhexOf {
  template <size_t kRow>
  static void at(const Inputs &in) {
    tarnel_test::kModhexDecoders[kRow].call(g_out, in.token, TARNEL_BLOCK_SIZE);
  }
};
struct HexOf {
  template <size_t kRow>
  static void at(const Inputs &in) {
    tarnel_test::kHexDecoders[kRow].call(g_out, in.key_text, TARNEL_BLOCK_SIZE);
  }
};
template <size_t kBytes>
struct Crc16Of {
  template <size_t kRow>
  static void at(const Inputs &in) {
    const uint8_t *bytes = kBytes == TARNEL_BLOCK_SIZE ? in.cipher : in.bulk;
    g_out[0] = static_cast<uint8_t>(tarnel_test::kCrc16[kRow].call(bytes, kBytes));
  }
};
struct VerifyOf {
  template <size_t kRow>
  static void at(const Inputs &in) {
    uint32_t seen = 0;
    g_out[0] =
        static_cast<uint8_t>(tarnel_test::kVerify[kRow].call(in.token, in.key, kUid, kLast, &seen));
    g_out[1] = static_cast<uint8_t>(seen);
  }
};

// Each path of rows (not its public function, which has a case of its
// own), named prefix, the row's name and what.
template <typename Of, typename Rows>
void add_paths(std::vector<Case> &cases, const Rows &rows, const std::string &prefix,
               const std::string &what = "") {
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].path) {
      std::string name = prefix;
      name += rows[row].name;
      name += what;
      cases.push_back(
          {name, tarnel_test::adapter<Of>(rows, row), rows[row].runs_here(), Kind::kOther});
    }
  }
}

void validate(const Inputs &in) {
  tarnel_parse(in.token, in.key, g_out);
  g_out[0] = static_cast<uint8_t>(tarnel_crc16(g_out, TARNEL_BLOCK_SIZE));
}
#if defined(__x86_64__)
using tarnel::aes_ni::Schedule;
template <Schedule kSchedule>
[[gnu::target("aes,ssse3"), gnu::noinline]] void schedule_alone(const Inputs &in) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in.cipher));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(g_out),
                   tarnel::aes_ni::decrypt_under<kSchedule>(x, in.key));
}
template <Schedule kSchedule>
constexpr limits::Schedule limit_schedule =
    kSchedule == Schedule::kKeygenAssist ? limits::Schedule::kKeygenAssist
                                         : limits::Schedule::kEnclast;
template <Schedule kSchedule>
void limit_parse_sse(const Inputs &in) {
  limits::parse_sse<limit_schedule<kSchedule>>(in.token, in.key, g_out);
}
template <Schedule kSchedule>
void limit_parse_avx2(const Inputs &in) {
  limits::parse_avx2<limit_schedule<kSchedule>>(in.token, in.key, g_out);
}
void limit_modhex_sse(const Inputs &in) {
  limits::decode_sse<limits::Alphabet::kModhex>(g_out, in.token);
}
void limit_modhex_avx2(const Inputs &in) {
  limits::decode_avx2<limits::Alphabet::kModhex>(g_out, in.token);
}
void limit_hex_sse(const Inputs &in) {
  limits::decode_sse<limits::Alphabet::kHex>(g_out, in.key_text);
}
void limit_hex_avx2(const Inputs &in) {
  limits::decode_avx2<limits::Alphabet::kHex>(g_out, in.key_text);
}
void limit_crc16(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(limits::fcs16(in.cipher, TARNEL_BLOCK_SIZE));
}
void limit_crc16_long(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(limits::fcs16(in.bulk, kLong));
}

// The limits do the library's work: the same bytes for every input, and
// for texts in either case and with characters outside the alphabets.
bool limits_agree(bool aes_ni, bool avx2, bool pclmul) {
  for (size_t n = 0; pclmul && n <= kLong; ++n) {
    if (limits::fcs16(g_bulk.data() + n, n) != tarnel_crc16(g_bulk.data() + n, n)) {
      std::fprintf(stderr, "the checksum's limit differs from the library at %zu bytes\n", n);
      return false;
    }
  }
  std::vector<Inputs> texts = g_inputs;
  for (size_t i = 0; i < 256; ++i) {
    Inputs in = g_inputs[i];
    for (size_t c = 0; c < 32; ++c) {
      const auto any = static_cast<char>((i * 37 + c * 11) % 255 + 1);  // never the NUL
      in.token[c] = c % 3 == 0 ? any : static_cast<char>(in.token[c] & ~(i & 0x20));
      in.key_text[c] = c % 5 == 0 ? any : static_cast<char>(in.key_text[c] & ~(i & 0x20));
    }
    texts.push_back(in);
  }
  const auto same = [](void (*limit)(const Inputs &), void (*library)(const Inputs &),
                       const Inputs &in) {
    uint8_t want[TARNEL_BLOCK_SIZE];
    library(in);
    std::memcpy(want, g_out, sizeof want);
    limit(in);
    return std::memcmp(want, g_out, sizeof want) == 0;
  };
  for (const Inputs &in : texts) {
    bool ok = !aes_ni ||
              (same(limit_parse_sse<Schedule::kKeygenAssist>, parse, in) &&
               same(limit_parse_sse<Schedule::kEnclast>, parse, in) &&
               same(limit_modhex_sse, modhex_decode, in) && same(limit_hex_sse, hex_decode, in));
    ok = ok && (!avx2 || (same(limit_parse_avx2<Schedule::kKeygenAssist>, parse, in) &&
                          same(limit_parse_avx2<Schedule::kEnclast>, parse, in) &&
                          same(limit_modhex_avx2, modhex_decode, in) &&
                          same(limit_hex_avx2, hex_decode, in)));
    if (!ok) {
      std::fprintf(stderr, "a limit differs from the library on %.32s / %.32s\n", in.token,
                   in.key_text);
      return false;
    }
  }
  return true;
}
#endif

// Every case, in the report's order: Nettle first (the others' measure),
// then each operation, its paths and its limits, then the peers.
std::vector<Case> all_cases() {
  using tarnel::DecodePath;
  using tarnel::ParsePath;
  const auto here = [](ParsePath p) { return tarnel::available(p); };
  const auto decodes = [](DecodePath p) { return tarnel::available(p); };
  [[maybe_unused]] const bool aes_ni = here(ParsePath::kSsse3Assist);
  [[maybe_unused]] const bool avx2 = here(ParsePath::kAvx2Assist);
  [[maybe_unused]] const bool pclmul = tarnel::available(tarnel::Crc16Path::kPclmul);
  std::vector<Case> cases = {
      {"Nettle set_decrypt_key + decrypt", nettle, true, Kind::kOther},
      {"tarnel_parse", parse, true, Kind::kParse},
  };
  // Each row of each table, under the operation it is a path of.
  add_paths<ParseOf>(cases, tarnel_test::kParse, "  path ");
#if defined(__x86_64__)
  cases.insert(cases.end(),
               {
                   {"limit: parse, AVX2, AESKEYGENASSIST",
                    limit_parse_avx2<Schedule::kKeygenAssist>, avx2, Kind::kParseLimit},
                   {"limit: parse, AVX2, AESENCLAST", limit_parse_avx2<Schedule::kEnclast>, avx2,
                    Kind::kParseLimit},
                   {"limit: parse, SSE, AESKEYGENASSIST", limit_parse_sse<Schedule::kKeygenAssist>,
                    aes_ni, Kind::kParseLimit},
                   {"limit: parse, SSE, AESENCLAST", limit_parse_sse<Schedule::kEnclast>, aes_ni,
                    Kind::kParseLimit},
                   {"AES-NI alone, AESKEYGENASSIST schedule",
                    schedule_alone<Schedule::kKeygenAssist>, aes_ni, Kind::kOther},
                   {"AES-NI alone, PSHUFB+AESENCLAST schedule", schedule_alone<Schedule::kEnclast>,
                    aes_ni, Kind::kOther},
               });
#endif
  add_paths<BackendOf>(cases, tarnel_test::kBackends, "", " backend, wipes included");
  cases.push_back({"tarnel_modhex_decode, 32 characters", modhex_decode, true, Kind::kModhex});
  add_paths<ModhexOf>(cases, tarnel_test::kModhexDecoders, "  ModHex path ");
#if defined(__x86_64__)
  cases.insert(cases.end(),
               {
                   {"limit: ModHex decoder, AVX2", limit_modhex_avx2, avx2, Kind::kModhexLimit},
                   {"limit: ModHex decoder, SSE", limit_modhex_sse, decodes(DecodePath::kSsse3),
                    Kind::kModhexLimit},
               });
#endif
  cases.push_back({"tarnel_hex_decode, 32 characters", hex_decode, true, Kind::kHex});
  add_paths<HexOf>(cases, tarnel_test::kHexDecoders, "  hex path ");
#if defined(__x86_64__)
  cases.insert(cases.end(), {
                                {"limit: hex decoder, AVX2", limit_hex_avx2, avx2, Kind::kHexLimit},
                                {"limit: hex decoder, SSE", limit_hex_sse,
                                 decodes(DecodePath::kSsse3), Kind::kHexLimit},
                            });
#endif
  cases.push_back({"tarnel_crc16, 16 bytes", crc16, true, Kind::kCrc16});
  add_paths<Crc16Of<TARNEL_BLOCK_SIZE>>(cases, tarnel_test::kCrc16, "  checksum path ");
#if defined(__x86_64__)
  cases.push_back(
      {"limit: FCS-16, PCLMULQDQ, 8 bytes a step", limit_crc16, pclmul, Kind::kCrc16Limit});
#endif
  cases.push_back({"table CRC (not constant time)", table_crc16, true, Kind::kOther});
  cases.push_back({"tarnel_crc16, 1 KiB", crc16_long, true, Kind::kCrc16Long});
  add_paths<Crc16Of<kLong>>(cases, tarnel_test::kCrc16, "  checksum path ", ", 1 KiB");
#if defined(__x86_64__)
  cases.push_back({"limit: FCS-16, PCLMULQDQ, 8 bytes a step, 1 KiB", limit_crc16_long, pclmul,
                   Kind::kCrc16LongLimit});
#endif
  cases.push_back({"table CRC, 1 KiB (not constant time)", table_crc16_long, true, Kind::kOther});
  cases.push_back({"token check: tarnel_verify", verify, true, Kind::kVerify});
  add_paths<VerifyOf>(cases, tarnel_test::kVerify, "  path ");
  cases.push_back({"token check: tarnel_parse + tarnel_crc16", validate, true, Kind::kVerifyLimit});
  cases.push_back({"token check: Nettle + table CRC + fold", nettle_validate, true, Kind::kOther});
  cases.push_back(
      {"token check: OpenSSL EVP + table CRC + fold", openssl_validate, kOpenssl, Kind::kOther});
  return cases;
}

}  // namespace

int main(int argc, char **argv) {
  const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 101;
  if (rounds < 1) {
    std::fputs("usage: codec_bench [ROUNDS]\n", stderr);
    return 2;
  }
  fill_inputs();
#if defined(__x86_64__)
  if (!limits_agree(tarnel::available(tarnel::ParsePath::kSsse3Assist),
                    tarnel::available(tarnel::ParsePath::kAvx2Assist),
                    tarnel::available(tarnel::Crc16Path::kPclmul))) {
    return 1;
  }
#endif
  const std::vector<Case> cases = all_cases();
  print_report(cases, run_rounds(cases, rounds), rounds);
  return 0;
}
