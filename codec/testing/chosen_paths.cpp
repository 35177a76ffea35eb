// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Prints the row that each table gives this CPU, one line, "TABLE ROW"
// for each table in the list's order (backends.h), for a script that runs
// it on CPU models and checks that each took the rows it is there for.
#include <cstdio>
#include <string>

#include "backends.h"

int main() {
  std::string line;
  [&]<typename... Ids>(tarnel_test::TableTypes<Ids...>) {
    ((line += (line.empty() ? "" : " ") + tarnel_test::table_name<Ids>() + " " +
              tarnel::row(tarnel::chosen<Ids>()).name),
     ...);
  }(tarnel_test::Tables{});
  std::puts(line.c_str());
  return 0;
}
