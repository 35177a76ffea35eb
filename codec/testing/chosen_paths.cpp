// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// Prints the row that each table gives this CPU, one line, "TABLE ROW"
// for each table in the list's order (backends.h), for a script that runs
// it on CPU models and checks that each took the rows it is there for.
#include <cstdio>
#include <string>
#include <vector>

#include "backends.h"

int main() {
  std::vector<std::string> rows;
  [&]<typename... Ids>(tarnel_test::TableTypes<Ids...>) {
    (rows.push_back(tarnel_test::table_name<Ids>() + " " + tarnel::row(tarnel::chosen<Ids>()).name),
     ...);
  }(tarnel_test::Tables{});
  for (size_t i = 0; i < rows.size(); ++i) {
    std::printf("%s%s", i == 0 ? "" : " ", rows[i].c_str());
  }
  std::printf("\n");
  return 0;
}
