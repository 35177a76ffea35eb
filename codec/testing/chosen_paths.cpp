// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Prints the path that each operation takes on this CPU, one line:
// "parse NAME decode NAME crc16 NAME verify NAME", for a script that runs
// it on CPU models and checks that each took the path it is there for.
#include <cstdio>

#include "crc16_paths.h"
#include "decode_paths.h"
#include "parse_paths.h"
#include "verify.h"

int main() {
  std::printf("parse %s decode %s crc16 %s verify %s\n",
              tarnel::row(tarnel::chosen<tarnel::ParsePath>()).name,
              tarnel::row(tarnel::chosen<tarnel::DecodePath>()).name,
              tarnel::row(tarnel::chosen<tarnel::Crc16Path>()).name,
              tarnel::row(tarnel::chosen<tarnel::VerifyPath>()).name);
  return 0;
}
