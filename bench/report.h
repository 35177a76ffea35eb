// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The benchmark's cases, their timing, interleaved, and the report: each
// case's median time and its ratio to Nettle's, each operation's ratio to
// the fastest of its limits.
#ifndef TARNEL_BENCH_REPORT_H
#define TARNEL_BENCH_REPORT_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu.h"
#include "inputs.h"
#include "parse_paths.h"

namespace bench {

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
inline double time_slice(void (*call)(const Inputs &), size_t iterations) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < iterations; ++i) {
    call(g_inputs[i % kPool]);
    keep(g_out);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(iterations);
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ns per call of each case, one figure a round: each round runs a slice
// of every case in turn, each slice about a quarter of a millisecond.
inline std::vector<std::vector<double>> run_rounds(const std::vector<Case> &cases, long rounds) {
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
  return ns;
}

// The report; the first case is the one the others are compared with.
inline void print_report(const std::vector<Case> &cases, const std::vector<std::vector<double>> &ns,
                         long rounds) {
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
}

}  // namespace bench

#endif  // TARNEL_BENCH_REPORT_H
