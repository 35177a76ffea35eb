// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Per-token cost of the codec operations on this CPU, beside Nettle's
// AES-128 and beside limits.h: what the same work costs at the least
// inside the library's rules; and a token's whole validation (decryption
// and checksum) beside Nettle's and OpenSSL's decryption with RFC 1662's
// table CRC, as a user comparing them would write it. Each call takes the next of 1024 random keys
// and tokens. The cases run interleaved, one slice of each per round, so
// that a machine whose speed drifts slows them all alike; each figure is
// the median over the rounds, and each ratio the median of the rounds' own
// ratios.
//
// Usage: codec_bench [ROUNDS]   (default 101)
#include <nettle/aes.h>
#if defined(TARNEL_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "cpu.h"
#include "crc16_paths.h"
#include "decode_paths.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"

#if defined(__x86_64__)
#include "aes_ni.h"
#include "limits.h"
#endif

namespace {

constexpr size_t kPool = 1024;
constexpr size_t kLong = 1024;  // the checksum's long input

struct Inputs {
  uint8_t key[TARNEL_KEY_SIZE];
  uint8_t cipher[TARNEL_BLOCK_SIZE];
  char key_text[2 * TARNEL_KEY_SIZE + 1];
  char token[TARNEL_TOKEN_LENGTH + 1];
  const uint8_t *bulk;  // kLong random bytes, at any alignment
};
std::vector<Inputs> g_inputs(kPool);
std::vector<uint8_t> g_bulk(size_t{64} * 1024 + kLong);
uint8_t g_out[TARNEL_BLOCK_SIZE];

void fill_inputs() {
  // The same inputs in every run, so that runs compare.
  std::mt19937 random(20261218);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  for (Inputs &in : g_inputs) {
    tarnel_test::Block key{};
    tarnel_test::Block cipher{};
    for (size_t i = 0; i < key.size(); ++i) {
      key[i] = static_cast<uint8_t>(random());
      cipher[i] = static_cast<uint8_t>(random());
    }
    std::memcpy(in.key, key.data(), key.size());
    std::memcpy(in.cipher, cipher.data(), cipher.size());
    std::memcpy(in.key_text, tarnel_test::hex(key).c_str(), sizeof in.key_text);
    std::memcpy(in.token, tarnel_test::reference_modhex(cipher.data(), cipher.size()).c_str(),
                sizeof in.token);
    in.bulk = g_bulk.data() + random() % (g_bulk.size() - kLong);
  }
  for (uint8_t &byte : g_bulk) {
    byte = static_cast<uint8_t>(random());
  }
}

// RFC 1662's table-driven FCS-16 (its fcstab, built here): what most
// callers write, and not constant time, as each index is a data byte.
struct FcsTable {
  uint16_t entry[256];
};
FcsTable make_fcs_table() {
  FcsTable t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned v = b;
    for (int bit = 0; bit < 8; ++bit) {
      v = (v & 1U) != 0 ? (v >> 1) ^ 0x8408U : v >> 1;
    }
    t.entry[b] = static_cast<uint16_t>(v);
  }
  return t;
}
const FcsTable g_fcs = make_fcs_table();
uint16_t table_fcs16(const uint8_t *p, size_t n) {
  unsigned fcs = 0xFFFF;
  while (n-- > 0) {
    fcs = (fcs >> 8) ^ g_fcs.entry[(fcs ^ *p++) & 0xFFU];
  }
  return static_cast<uint16_t>(fcs);
}

// Keeps the compiler from dropping or hoisting the work on out.
inline void keep(const void *out) { asm volatile("" : : "r"(out) : "memory"); }

void nettle(const Inputs &in) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, in.key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, g_out, in.cipher);
}
void parse(const Inputs &in) { tarnel_parse(in.token, in.key, g_out); }
template <tarnel::ParsePath path>
void parse_on(const Inputs &in) {
  tarnel::parse_with(path, in.token, in.key, g_out);
}
template <tarnel::AesBackend kBackend>
void backend(const Inputs &in) {
  tarnel::aes_decrypt_block(kBackend, g_out, in.cipher, in.key);
}
void modhex_decode(const Inputs &in) { tarnel_modhex_decode(g_out, in.token, TARNEL_BLOCK_SIZE); }
template <tarnel::DecodePath path>
void modhex_path(const Inputs &in) {
  tarnel::modhex_decoder(path)(g_out, in.token, TARNEL_BLOCK_SIZE);
}
template <tarnel::DecodePath path>
void hex_path(const Inputs &in) {
  tarnel::hex_decoder(path)(g_out, in.key_text, TARNEL_BLOCK_SIZE);
}
void hex_decode(const Inputs &in) { tarnel_hex_decode(g_out, in.key_text, TARNEL_BLOCK_SIZE); }
void crc16(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(tarnel_crc16(in.cipher, TARNEL_BLOCK_SIZE));
}
void crc16_long(const Inputs &in) { g_out[0] = static_cast<uint8_t>(tarnel_crc16(in.bulk, kLong)); }
template <tarnel::Crc16Path path>
void crc16_path(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(tarnel::row(path).function(in.cipher, TARNEL_BLOCK_SIZE));
}
template <tarnel::Crc16Path path>
void crc16_path_long(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(tarnel::row(path).function(in.bulk, kLong));
}
void table_crc16(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(table_fcs16(in.cipher, TARNEL_BLOCK_SIZE));
}
void table_crc16_long(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(table_fcs16(in.bulk, kLong));
}

// A token's whole check, as a service runs it: the decryption, the
// checksum over the block, the uid and the counter against a device's
// record. tarnel_verify does it all; tarnel_parse and tarnel_crc16 are
// its limit, the uid's and the counter's comparisons left out; the peers
// do it as a caller of Nettle or OpenSSL would, with RFC 1662's table CRC.
constexpr uint8_t kUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
constexpr uint32_t kLast = 41U << 8;
void verify(const Inputs &in) {
  uint32_t seen = 0;
  g_out[0] = static_cast<uint8_t>(tarnel_verify(in.token, in.key, kUid, kLast, &seen));
  g_out[1] = static_cast<uint8_t>(seen);
}
void validate(const Inputs &in) {
  tarnel_parse(in.token, in.key, g_out);
  g_out[0] = static_cast<uint8_t>(tarnel_crc16(g_out, TARNEL_BLOCK_SIZE));
}
// The uid's and the counter's checks a caller writes, folded.
uint8_t fold_record(const uint8_t *block, uint16_t fcs) {
  unsigned bad = fcs ^ TARNEL_CRC16_GOOD;
  for (size_t i = 0; i < TARNEL_UID_SIZE; ++i) {
    bad |= block[TARNEL_UID_OFFSET + i] ^ kUid[i];
  }
  const uint32_t seen =
      ((block[TARNEL_COUNTER_OFFSET] | block[TARNEL_COUNTER_OFFSET + 1] << 8) & 0x7FFFU) << 8 |
      block[TARNEL_SESSION_USE_OFFSET];
  bad |= ~(kLast - seen) >> 31;
  return static_cast<uint8_t>(bad);
}
void nettle_validate(const Inputs &in) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, in.key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, g_out, in.cipher);
  g_out[0] = fold_record(g_out, table_fcs16(g_out, TARNEL_BLOCK_SIZE));
}
#if defined(TARNEL_BENCH_OPENSSL)
EVP_CIPHER_CTX *g_evp = EVP_CIPHER_CTX_new();
void openssl_validate(const Inputs &in) {
  int written = 0;
  EVP_DecryptInit_ex(g_evp, EVP_aes_128_ecb(), nullptr, in.key, nullptr);
  EVP_CIPHER_CTX_set_padding(g_evp, 0);
  EVP_DecryptUpdate(g_evp, g_out, &written, in.cipher, TARNEL_BLOCK_SIZE);
  g_out[0] = fold_record(g_out, table_fcs16(g_out, TARNEL_BLOCK_SIZE));
}
constexpr bool kOpenssl = true;
#else
void openssl_validate(const Inputs &) {}
constexpr bool kOpenssl = false;
#endif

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

// What a case is, for the ratios.
enum class Kind {
  kOther,
  kParse,
  kParseLimit,
  kModhex,
  kModhexLimit,
  kHex,
  kHexLimit,
  kCrc16,
  kCrc16Limit,
  kCrc16Long,
  kCrc16LongLimit,
  kVerify,
  kVerifyLimit,
};

struct Case {
  std::string name;
  void (*call)(const Inputs &);
  bool available;
  Kind kind;
};

// ns per call over iterations calls.
double time_slice(void (*call)(const Inputs &), size_t iterations) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < iterations; ++i) {
    call(g_inputs[i % kPool]);
    keep(g_out);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(iterations);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 101;
  if (rounds < 1) {
    std::fputs("usage: codec_bench [ROUNDS]\n", stderr);
    return 2;
  }
  fill_inputs();
  using tarnel::AesBackend;
  using tarnel::DecodePath;
  using tarnel::ParsePath;
  const auto here = [](ParsePath p) { return tarnel::available(p); };
  const auto decodes = [](DecodePath p) { return tarnel::available(p); };
  const bool aes_ni = here(ParsePath::kSsse3Assist);
  const bool avx2 = here(ParsePath::kAvx2Assist);
  const bool pclmul = tarnel::available(tarnel::Crc16Path::kPclmul);
#if defined(__x86_64__)
  if (!limits_agree(aes_ni, avx2, pclmul)) {
    return 1;
  }
#endif
  std::vector<Case> cases = {
      {"Nettle set_decrypt_key + decrypt", nettle, true, Kind::kOther},
      {"tarnel_parse", parse, true, Kind::kParse},
  };
  // Each row of each table, under the operation it is a path of.
  tarnel_test::for_each_row<tarnel::ParsePath>([&](auto row) {
    constexpr auto path = decltype(row)::value;
    cases.push_back({std::string("  path ") + tarnel::row(path).name, parse_on<path>, here(path),
                     Kind::kOther});
  });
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
  tarnel_test::for_each_row<tarnel::AesBackend>([&](auto row) {
    constexpr auto b = decltype(row)::value;
    cases.push_back({std::string(tarnel::row(b).name) + " backend, wipes included", backend<b>,
                     tarnel::available(b), Kind::kOther});
  });
  cases.push_back({"tarnel_modhex_decode, 32 characters", modhex_decode, true, Kind::kModhex});
  tarnel_test::for_each_row<tarnel::DecodePath>([&](auto row) {
    constexpr auto path = decltype(row)::value;
    cases.push_back({std::string("  ModHex path ") + tarnel::row(path).name, modhex_path<path>,
                     decodes(path), Kind::kOther});
  });
#if defined(__x86_64__)
  cases.insert(cases.end(),
               {
                   {"limit: ModHex decoder, AVX2", limit_modhex_avx2, avx2, Kind::kModhexLimit},
                   {"limit: ModHex decoder, SSE", limit_modhex_sse, decodes(DecodePath::kSsse3),
                    Kind::kModhexLimit},
               });
#endif
  cases.push_back({"tarnel_hex_decode, 32 characters", hex_decode, true, Kind::kHex});
  tarnel_test::for_each_row<tarnel::DecodePath>([&](auto row) {
    constexpr auto path = decltype(row)::value;
    cases.push_back({std::string("  hex path ") + tarnel::row(path).name, hex_path<path>,
                     decodes(path), Kind::kOther});
  });
#if defined(__x86_64__)
  cases.insert(cases.end(), {
                                {"limit: hex decoder, AVX2", limit_hex_avx2, avx2, Kind::kHexLimit},
                                {"limit: hex decoder, SSE", limit_hex_sse,
                                 decodes(DecodePath::kSsse3), Kind::kHexLimit},
                            });
#endif
  cases.push_back({"tarnel_crc16, 16 bytes", crc16, true, Kind::kCrc16});
  tarnel_test::for_each_row<tarnel::Crc16Path>([&](auto row) {
    constexpr auto path = decltype(row)::value;
    cases.push_back({std::string("  checksum path ") + tarnel::row(path).name, crc16_path<path>,
                     tarnel::available(path), Kind::kOther});
  });
#if defined(__x86_64__)
  cases.push_back(
      {"limit: FCS-16, PCLMULQDQ, 8 bytes a step", limit_crc16, pclmul, Kind::kCrc16Limit});
#endif
  cases.push_back({"table CRC (not constant time)", table_crc16, true, Kind::kOther});
  cases.push_back({"tarnel_crc16, 1 KiB", crc16_long, true, Kind::kCrc16Long});
  tarnel_test::for_each_row<tarnel::Crc16Path>([&](auto row) {
    constexpr auto path = decltype(row)::value;
    cases.push_back({std::string("  checksum path ") + tarnel::row(path).name + ", 1 KiB",
                     crc16_path_long<path>, tarnel::available(path), Kind::kOther});
  });
#if defined(__x86_64__)
  cases.push_back({"limit: FCS-16, PCLMULQDQ, 8 bytes a step, 1 KiB", limit_crc16_long, pclmul,
                   Kind::kCrc16LongLimit});
#endif
  cases.push_back({"table CRC, 1 KiB (not constant time)", table_crc16_long, true, Kind::kOther});
  cases.push_back({"token check: tarnel_verify", verify, true, Kind::kVerify});
  cases.push_back({"token check: tarnel_parse + tarnel_crc16", validate, true, Kind::kVerifyLimit});
  cases.push_back({"token check: Nettle + table CRC + fold", nettle_validate, true, Kind::kOther});
  cases.push_back(
      {"token check: OpenSSL EVP + table CRC + fold", openssl_validate, kOpenssl, Kind::kOther});
  // Each slice about a quarter of a millisecond, from a first timing.
  std::vector<size_t> iterations(cases.size());
  std::vector<std::vector<double>> ns(cases.size());  // per call, one a round
  for (size_t c = 0; c < cases.size(); ++c) {
    if (cases[c].available) {
      const double first = time_slice(cases[c].call, 4 * kPool);
      iterations[c] = std::max<size_t>(kPool, static_cast<size_t>(250000.0 / std::max(first, 1.0)));
    }
  }
  for (long round = 0; round < rounds; ++round) {
    for (size_t c = 0; c < cases.size(); ++c) {
      if (cases[c].available) {
        ns[c].push_back(time_slice(cases[c].call, iterations[c]));
      }
    }
  }
  std::printf("%-42s %9s %10s\n", "per call, median of the rounds", "ns", "vs Nettle");
  for (size_t c = 0; c < cases.size(); ++c) {
    if (!cases[c].available) {
      std::printf("%-42s %9s %10s\n", cases[c].name.c_str(), "-", "(not here)");
      continue;
    }
    std::vector<double> ratios;
    for (size_t r = 0; r < ns[c].size(); ++r) {
      ratios.push_back(ns[c][r] / ns[0][r]);
    }
    std::printf("%-42s %9.1f %10.3f\n", cases[c].name.c_str(), median(ns[c]), median(ratios));
  }
  // Each operation against the fastest of its limits, round by round.
  const auto ratio_to_limit = [&](Kind kind, Kind limit_kind, const char *what) {
    std::vector<double> ratios;
    for (long r = 0; r < rounds; ++r) {
      double op = 0;
      double limit = 0;
      for (size_t c = 0; c < cases.size(); ++c) {
        if (!cases[c].available) {
          continue;
        }
        const double t = ns[c][static_cast<size_t>(r)];
        if (cases[c].kind == kind) {
          op = t;
        } else if (cases[c].kind == limit_kind && (limit == 0 || t < limit)) {
          limit = t;
        }
      }
      if (op > 0 && limit > 0) {
        ratios.push_back(op / limit);
      }
    }
    if (ratios.empty()) {
      std::printf("%s / its fastest limit: - (no limit on this CPU)\n", what);
    } else {
      std::printf("%s / its fastest limit: %.3f\n", what, median(ratios));
    }
  };
  ratio_to_limit(Kind::kParse, Kind::kParseLimit, "tarnel_parse");
  ratio_to_limit(Kind::kModhex, Kind::kModhexLimit, "tarnel_modhex_decode");
  ratio_to_limit(Kind::kHex, Kind::kHexLimit, "tarnel_hex_decode");
  ratio_to_limit(Kind::kCrc16, Kind::kCrc16Limit, "tarnel_crc16, 16 bytes");
  ratio_to_limit(Kind::kCrc16Long, Kind::kCrc16LongLimit, "tarnel_crc16, 1 KiB");
  ratio_to_limit(Kind::kVerify, Kind::kVerifyLimit,
                 "tarnel_verify (limit: tarnel_parse + tarnel_crc16)");
  const unsigned features = tarnel::cpu_features();
  std::printf("(%ld interleaved rounds; tarnel_parse runs path %s; CPU %s%s%s)\n", rounds,
              tarnel::row(tarnel::chosen<tarnel::ParsePath>()).name,
              (features & tarnel::kCpuAmd) != 0 ? "AMD" : "not AMD",
              (features & tarnel::kCpuAesNi) != 0 ? ", AES-NI" : "",
              (features & tarnel::kCpuAvx2) != 0 ? ", AVX2" : "");
  return 0;
}
