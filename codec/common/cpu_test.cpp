// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The CPU's features from the words that CPUID, XGETBV and AT_HWCAP give,
// and the paths chosen from them, for CPUs of every vendor and every mix of
// the bits that matter; then this CPU, as the library's probe reads it.
#include "cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "backends.h"
#include "counting.h"
#include "instructions.h"
#include "parse_paths.h"

namespace {

using tarnel::AesBackend;
using tarnel::Crc16Path;
using tarnel::DecodePath;
using tarnel::ParsePath;
using tarnel::X86Cpuid;

// A vendor's twelve-letter name as leaf 0 gives it: EBX, EDX, ECX.
struct Vendor {
  unsigned ebx, edx, ecx;
};
constexpr Vendor vendor_of(const char (&name)[13]) {
  const auto word = [&name](int at) {
    return static_cast<unsigned>(static_cast<unsigned char>(name[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(name[at + 3])) << 24;
  };
  return {word(0), word(4), word(8)};
}
constexpr Vendor kIntel = vendor_of("GenuineIntel");
constexpr Vendor kAmd = vendor_of("AuthenticAMD");
constexpr Vendor kHygon = vendor_of("HygonGenuine");
constexpr Vendor kVia = vendor_of("CentaurHauls");
constexpr Vendor kZhaoxin = vendor_of("  Shanghai  ");
constexpr Vendor kAmdMisspelt = vendor_of("AuthenticAMd");

// Leaf 1 ECX and EDX, leaf 7 EBX, XCR0 (Intel SDM vol. 2A, CPUID).
constexpr unsigned kSse3 = 1U << 0;
constexpr unsigned kPclmul = 1U << 1;
constexpr unsigned kSsse3 = 1U << 9;
constexpr unsigned kFma = 1U << 12;
constexpr unsigned kAes = 1U << 25;
constexpr unsigned kOsxsave = 1U << 27;
constexpr unsigned kAvx = 1U << 28;
constexpr unsigned kSse2 = 1U << 26;  // EDX
constexpr unsigned kAvx2 = 1U << 5;   // leaf 7 EBX
constexpr unsigned kBmi2 = 1U << 8;   // leaf 7 EBX: beside AVX2, not it
constexpr unsigned kXmmYmm = 0x7;     // x87, SSE and AVX state saved
constexpr unsigned kXmmOnly = 0x3;

constexpr unsigned kAllEcx = kSse3 | kSsse3 | kAes | kOsxsave | kAvx;

X86Cpuid cpu(Vendor v, unsigned ecx, unsigned edx, unsigned leaf7_ebx, unsigned xcr0) {
  return {v.ebx, v.edx, v.ecx, ecx, edx, leaf7_ebx, xcr0};
}

struct Row {
  // Read by the test's name and by tarnel_test::PrintTo, which cppcheck
  // does not follow.
  // cppcheck-suppress unusedStructMember
  const char *name;
  X86Cpuid words;
  unsigned features;
  AesBackend backend;
  // Read through GetParam(), which cppcheck does not follow.
  // cppcheck-suppress unusedStructMember
  ParsePath parse;
  // cppcheck-suppress unusedStructMember
  DecodePath decode;
};

using tarnel_test::PrintTo;  // by its name

using tarnel::kCpuAesNi;
using tarnel::kCpuAmd;
using tarnel::kCpuAvx2;
using tarnel::kCpuPclmul;
using tarnel::kCpuSsse3;

const Row kRows[] = {
    // qemu64: SSE2 and SSE3 only.
    {"Sse2Only", cpu(kIntel, kSse3, kSse2, 0, 0), 0, AesBackend::kPortable,
     ParsePath::kDecodeThenPortable, DecodePath::kBaseline},
    {"Ssse3NoAes", cpu(kIntel, kSse3 | kSsse3, kSse2, 0, 0), kCpuSsse3, AesBackend::kPortable,
     ParsePath::kDecodeThenPortable, DecodePath::kSsse3},
    // SSSE3 (and so AES-NI and PCLMULQDQ) counts only beside SSE2.
    {"Ssse3WithoutSse2", cpu(kIntel, kSse3 | kSsse3 | kAes | kPclmul, 0, 0, 0), 0,
     AesBackend::kPortable, ParsePath::kDecodeThenPortable, DecodePath::kBaseline},
    // qemu's Westmere: AES-NI and PCLMULQDQ, no AVX; PCLMULQDQ without
    // AES-NI, and without SSSE3, which its path needs too.
    {"Westmere", cpu(kIntel, kSse3 | kSsse3 | kAes | kPclmul, kSse2, 0, 0),
     kCpuSsse3 | kCpuAesNi | kCpuPclmul, AesBackend::kAesNi, ParsePath::kSsse3Enclast,
     DecodePath::kSsse3},
    {"PclmulNoAes", cpu(kAmd, kSse3 | kSsse3 | kPclmul, kSse2, 0, 0),
     kCpuSsse3 | kCpuPclmul | kCpuAmd, AesBackend::kPortable, ParsePath::kDecodeThenPortable,
     DecodePath::kSsse3},
    {"PclmulNoSsse3", cpu(kIntel, kSse3 | kPclmul, kSse2, 0, 0), 0, AesBackend::kPortable,
     ParsePath::kDecodeThenPortable, DecodePath::kBaseline},
    // The AES-NI code needs SSSE3 too.
    {"AesWithoutSsse3", cpu(kIntel, kSse3 | kAes, kSse2, 0, 0), 0, AesBackend::kPortable,
     ParsePath::kDecodeThenPortable, DecodePath::kBaseline},
    // Westmere: AES-NI and SSSE3, no AVX.
    {"IntelAesNoAvx", cpu(kIntel, kSse3 | kSsse3 | kAes, kSse2, 0, 0), kCpuSsse3 | kCpuAesNi,
     AesBackend::kAesNi, ParsePath::kSsse3Enclast, DecodePath::kSsse3},
    {"AmdAesNoAvx", cpu(kAmd, kSse3 | kSsse3 | kAes, kSse2, 0, 0), kCpuSsse3 | kCpuAesNi | kCpuAmd,
     AesBackend::kAesNi, ParsePath::kSsse3Assist, DecodePath::kSsse3},
    {"HygonAesNoAvx", cpu(kHygon, kSse3 | kSsse3 | kAes, kSse2, 0, 0),
     kCpuSsse3 | kCpuAesNi | kCpuAmd, AesBackend::kAesNi, ParsePath::kSsse3Assist,
     DecodePath::kSsse3},
    // SandyBridge: AVX without AVX2.
    {"IntelAvxNoAvx2", cpu(kIntel, kAllEcx, kSse2, 0, kXmmYmm), kCpuSsse3 | kCpuAesNi,
     AesBackend::kAesNi, ParsePath::kSsse3Enclast, DecodePath::kSsse3},
    // Haswell: AVX2, its state saved by the OS.
    {"IntelAvx2", cpu(kIntel, kAllEcx, kSse2, kAvx2 | kBmi2, kXmmYmm),
     kCpuSsse3 | kCpuAesNi | kCpuAvx2, AesBackend::kAesNi, ParsePath::kAvx2Enclast,
     DecodePath::kAvx2},
    {"AmdAvx2", cpu(kAmd, kAllEcx, kSse2, kAvx2, kXmmYmm),
     kCpuSsse3 | kCpuAesNi | kCpuAvx2 | kCpuAmd, AesBackend::kAesNi, ParsePath::kAvx2Assist,
     DecodePath::kAvx2},
    {"HygonAvx2", cpu(kHygon, kAllEcx, kSse2, kAvx2, kXmmYmm),
     kCpuSsse3 | kCpuAesNi | kCpuAvx2 | kCpuAmd, AesBackend::kAesNi, ParsePath::kAvx2Assist,
     DecodePath::kAvx2},
    {"ViaAvx2", cpu(kVia, kAllEcx, kSse2, kAvx2, kXmmYmm), kCpuSsse3 | kCpuAesNi | kCpuAvx2,
     AesBackend::kAesNi, ParsePath::kAvx2Enclast, DecodePath::kAvx2},
    {"ZhaoxinAvx2", cpu(kZhaoxin, kAllEcx, kSse2, kAvx2, kXmmYmm), kCpuSsse3 | kCpuAesNi | kCpuAvx2,
     AesBackend::kAesNi, ParsePath::kAvx2Enclast, DecodePath::kAvx2},
    {"NearlyAmd", cpu(kAmdMisspelt, kAllEcx, kSse2, kAvx2, kXmmYmm),
     kCpuSsse3 | kCpuAesNi | kCpuAvx2, AesBackend::kAesNi, ParsePath::kAvx2Enclast,
     DecodePath::kAvx2},
    // AVX2 where the OS does not save the ymm registers, or does not say.
    {"Avx2NoOsxsave", cpu(kIntel, kAllEcx & ~kOsxsave, kSse2, kAvx2, 0), kCpuSsse3 | kCpuAesNi,
     AesBackend::kAesNi, ParsePath::kSsse3Enclast, DecodePath::kSsse3},
    {"Avx2YmmNotSaved", cpu(kIntel, kAllEcx, kSse2, kAvx2, kXmmOnly), kCpuSsse3 | kCpuAesNi,
     AesBackend::kAesNi, ParsePath::kSsse3Enclast, DecodePath::kSsse3},
    // AVX2 with the AVX bit clear, FMA's set.
    {"Avx2WithoutAvx", cpu(kIntel, (kAllEcx & ~kAvx) | kFma, kSse2, kAvx2, kXmmYmm),
     kCpuSsse3 | kCpuAesNi, AesBackend::kAesNi, ParsePath::kSsse3Enclast, DecodePath::kSsse3},
    {"Avx2NoAes", cpu(kAmd, kAllEcx & ~kAes, kSse2, kAvx2, kXmmYmm), kCpuSsse3 | kCpuAvx2 | kCpuAmd,
     AesBackend::kPortable, ParsePath::kDecodeThenPortable, DecodePath::kAvx2},
};

class CpuFeatures : public testing::TestWithParam<Row> {};

// The features, and where the target has these paths, the choices.
TEST_P(CpuFeatures, FromCpuidWords) {
  const Row &row = GetParam();
  EXPECT_EQ(tarnel::x86_features(row.words), row.features);
  EXPECT_EQ(tarnel::chosen_for<tarnel::AesBackend>(row.features),
            tarnel::kX86 ? row.backend : AesBackend::kPortable);
#if defined(__x86_64__)
  EXPECT_EQ(tarnel::chosen_for<tarnel::ParsePath>(row.features), row.parse);
  EXPECT_EQ(tarnel::chosen_for<tarnel::DecodePath>(row.features), row.decode);
  // What runs: the chosen path, and every path that needs no more.
  EXPECT_TRUE(tarnel::runs(row.parse, row.features));
  EXPECT_TRUE(tarnel::runs(row.decode, row.features));
  EXPECT_EQ(tarnel::runs(ParsePath::kAvx2Enclast, row.features),
            (row.features & (kCpuAesNi | kCpuAvx2)) == (kCpuAesNi | kCpuAvx2));
  EXPECT_EQ(tarnel::runs(ParsePath::kSsse3Assist, row.features), (row.features & kCpuAesNi) != 0);
  EXPECT_EQ(tarnel::runs(DecodePath::kSsse3, row.features), (row.features & kCpuSsse3) != 0);
  EXPECT_FALSE(tarnel::runs(ParsePath::kDecodeThenArmv8, row.features));
  EXPECT_EQ(tarnel::chosen_for<Crc16Path>(row.features),
            (row.features & kCpuPclmul) != 0 ? Crc16Path::kPclmul : Crc16Path::kPortable);
  EXPECT_FALSE(tarnel::runs(Crc16Path::kPmull, row.features));
#endif
}

INSTANTIATE_TEST_SUITE_P(Vendors, CpuFeatures, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) {
                           return std::string(info.param.name);
                         });

// AArch64 Linux's AT_HWCAP: HWCAP_AES is bit 3 and HWCAP_PMULL bit 4,
// each read on its own (a CPU may have either); the bits beside them
// (SHA1, SHA2) do not count. An ARMv8 CPU with AES gets that backend and
// its parse path, one with PMULL the carry-less checksum (where the build
// has their code: aarch64); without them, the portable ones.
TEST(CpuFeaturesArmv8, FromHwcap) {
  const auto where_built = [](auto armv8, auto portable) {
    return tarnel::kAarch64 ? armv8 : portable;
  };
  EXPECT_EQ(tarnel::armv8_features(1UL << 3), tarnel::kCpuArmv8Aes);
  EXPECT_EQ(tarnel::armv8_features(1UL << 4), tarnel::kCpuArmv8Pmull);
  EXPECT_EQ(tarnel::armv8_features(~(3UL << 3)), 0U);
  EXPECT_EQ(tarnel::armv8_features(0xFFUL), tarnel::kCpuArmv8Aes | tarnel::kCpuArmv8Pmull);
  EXPECT_EQ(tarnel::chosen_for<Crc16Path>(tarnel::kCpuArmv8Pmull),
            where_built(Crc16Path::kPmull, Crc16Path::kPortable));
  EXPECT_EQ(tarnel::chosen_for<Crc16Path>(tarnel::kCpuArmv8Aes), Crc16Path::kPortable);
  EXPECT_EQ(tarnel::chosen_for<tarnel::AesBackend>(tarnel::kCpuArmv8Aes),
            where_built(AesBackend::kArmv8, AesBackend::kPortable));
  EXPECT_EQ(tarnel::chosen_for<tarnel::AesBackend>(0), AesBackend::kPortable);
  EXPECT_TRUE(tarnel::runs(AesBackend::kPortable, tarnel::kCpuArmv8Aes));
  EXPECT_EQ(tarnel::chosen_for<tarnel::ParsePath>(tarnel::kCpuArmv8Aes),
            where_built(ParsePath::kDecodeThenArmv8, ParsePath::kDecodeThenPortable));
  EXPECT_EQ(tarnel::chosen_for<tarnel::ParsePath>(0), ParsePath::kDecodeThenPortable);
  EXPECT_EQ(tarnel::chosen_for<tarnel::DecodePath>(tarnel::kCpuArmv8Aes), DecodePath::kBaseline);
}

// Each fused row runs the schedule that its name and number say (the
// names themselves are checked where the tables are defined): a row given
// another's function would give every CPU that path in the other's place.
TEST(Tables, EachParseRowRunsItsOwnFunction) {
  using tarnel::aes_ni::Schedule;
  EXPECT_EQ(tarnel::row(ParsePath::kAvx2Assist).function,
            &tarnel::parse_avx2<Schedule::kKeygenAssist>);
  EXPECT_EQ(tarnel::row(ParsePath::kAvx2Enclast).function, &tarnel::parse_avx2<Schedule::kEnclast>);
  EXPECT_EQ(tarnel::row(ParsePath::kSsse3Assist).function,
            &tarnel::parse_ssse3<Schedule::kKeygenAssist>);
  EXPECT_EQ(tarnel::row(ParsePath::kSsse3Enclast).function,
            &tarnel::parse_ssse3<Schedule::kEnclast>);
  EXPECT_EQ(tarnel::row(ParsePath::kDecodeThenAesNi).function,
            &tarnel::parse_decoded<AesBackend::kAesNi>);
  EXPECT_EQ(tarnel::row(ParsePath::kDecodeThenArmv8).function,
            &tarnel::parse_decoded<AesBackend::kArmv8>);
  EXPECT_EQ(tarnel::row(ParsePath::kDecodeThenPortable).function,
            &tarnel::parse_decoded<AesBackend::kPortable>);
}

// Every AES backend serves tarnel_parse too, through its row that decodes
// then calls it (named DecodeThen and the backend's name), the last parse
// rows, in the backend table's order: a backend added without one would
// never run for a token.
TEST(Tables, EveryBackendHasItsDecodeThenParseRow) {
  const auto &backends = tarnel::table(AesBackend{});
  const auto &paths = tarnel::table(ParsePath{});
  const size_t first = std::size(paths) - std::size(backends);
  for (size_t b = 0; b < std::size(backends); ++b) {
    EXPECT_EQ(std::string(paths[first + b].name), std::string("DecodeThen") + backends[b].name);
  }
}

// The library's probe reads this CPU as the kernel does.
TEST(CpuFeaturesProbe, ReadsThisCpu) {
  const std::optional<unsigned> kernel = tarnel_test::kernel_features();
  if (!kernel) {
    GTEST_SKIP() << "/proc/cpuinfo does not describe this CPU (under emulation it is the host's)";
  }
  EXPECT_EQ(tarnel::cpu_features(), *kernel);
}

// What it keeps has bit 31 set, so that a CPU with none of the features
// is asked once too: a kept 0 means not yet asked.
TEST(CpuFeaturesProbe, KeepsAWordThatIsNeverZero) {
  EXPECT_EQ(tarnel::probe_cpu(), tarnel::cpu_features() | 0x80000000U);
}

using CpuFeaturesCost = tarnel_test::Counting;

// The probe is asked once per process: a later call is a load (with a stack
// protector and 32-bit x86's finding of its GOT, some thirty
// instructions), where asking again (CPUID, XGETBV) takes more than eighty
// and, in a virtual machine, an exit to the hypervisor each. The bound of
// 40 was calibrated with GCC 12.2 and clang 14.0.6 at every build type.
TEST_F(CpuFeaturesCost, AskedOncePerProcess) {
  volatile unsigned features = tarnel::cpu_features();
  const long instructions =
      tarnel_test::instructions_of([&] { features = tarnel::cpu_features(); });
  std::printf("instructions: cpu_features, once asked: %ld\n", instructions);
  EXPECT_LE(instructions, 40);
}

}  // namespace
