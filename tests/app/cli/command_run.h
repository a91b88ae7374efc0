#pragma once
// One run of vantor-patch in the test's own process, on the small stock
// game's identity, with what it printed on each stream.

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/patch_command.h"
#include "drained_stream.h"
#include "support/game_folder.h"
#include "support/native_path.h"

namespace vantor::testing {

struct run_result {
  int status;
  std::string out;
  std::string err;
};

/// The program's output exactly as printed.
inline run_result run_as_printed(std::vector<std::string> words) {
  words.insert(words.begin(), "vantor-patch");
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = run_patch_command(arguments, small_stock().identity(), out, err);
  return {status, drain(out), drain(err)};
}

/// The same with paths inside the game folder in generic separators, as the
/// tests write them (the program prints the system's own).
inline run_result run(std::vector<std::string> words) {
  const run_result printed = run_as_printed(std::move(words));
  return {printed.status, generic_path(printed.out), generic_path(printed.err)};
}

}  // namespace vantor::testing
