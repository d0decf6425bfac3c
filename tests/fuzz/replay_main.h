// SPDX-License-Identifier: MIT
// Replays files and folders of inputs through a fuzz target, for the builds
// without libFuzzer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vz::test {

// Gathers the paths of all arguments first, searching folders to any depth, then reads each file
// whole and calls target once with its bytes.
inline int ReplayInputs(int argc, char** argv, int (*target)(const std::uint8_t*, std::size_t)) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      // Anything that is not a folder is taken as a file; one that cannot be opened gives target
      // zero bytes and still counts.
      inputs.emplace_back(argv[i]);
    }
  }
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  // A run without inputs returns 1, so an empty folder does not pass as a replay.
  return inputs.empty() ? 1 : 0;
}

}  // namespace vz::test
