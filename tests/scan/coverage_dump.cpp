// SPDX-License-Identifier: MIT
// Prints what each face of font files covers, one line per face, for the
// reference check against fontTools and ICU's Python binding:
//
//   coverage_dump [--has TEXT] FILE...
//
// FILE<TAB>index<TAB>characters<TAB>scripts<TAB>languages<TAB>has<TAB>error
// where has is 1 or 0 (or - without --has) and error the cmap reader's.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "scan/be_field.h"
#include "scan/cmap_table.h"
#include "scan/coverage.h"

namespace {

std::uint32_t U32(std::string_view b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return vz::BigEndian32(reinterpret_cast<const std::uint8_t*>(b.data()) + at);
}

/// The bytes of the table `tag` of the face whose directory is at `face`, as
/// far as the file holds them.
std::string_view FindTable(std::string_view file, std::size_t face, std::string_view tag) {
  const std::uint32_t numTables = U32(file, face + 4) >> 16;
  for (std::uint32_t i = 0; i < numTables; ++i) {
    const std::size_t at = face + 12 + 16 * std::size_t{i};
    if (at > file.size() || file.size() - at < 16) break;
    if (file.substr(at, 4) != tag) continue;
    const std::uint32_t offset = U32(file, at + 8), length = U32(file, at + 12);
    if (offset > file.size()) return {};
    return file.substr(offset, length);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  bool withNeeded = false;
  std::vector<vz::CodeRange> needed;
  int first = 1;
  if (argc > 2 && std::string_view(argv[1]) == "--has") {
    if (!vz::ParseNeededText(argv[2], &needed)) {
      std::fprintf(stderr, "coverage_dump: the text is not UTF-8\n");
      return 2;
    }
    withNeeded = true;
    first = 3;
  }
  for (int a = first; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view file(bytes);
    std::vector<std::size_t> faces;
    if (file.substr(0, 4) == "ttcf") {
      for (std::uint32_t i = 0; i < U32(file, 8) && 12 + 4 * std::size_t{i} < file.size(); ++i)
        faces.push_back(U32(file, 12 + 4 * std::size_t{i}));
    } else {
      faces.push_back(0);
    }
    for (std::size_t index = 0; index < faces.size(); ++index) {
      const vz::CmapCoverage cmap = vz::ReadCmap(FindTable(file, faces[index], "cmap"));
      std::printf("%s\t%zu\t%llu\t%s\t%s\t%s\t%s\n", argv[a], index,
                  static_cast<unsigned long long>(vz::CodePointCount(cmap.ranges)),
                  vz::ScriptCounts(cmap.ranges).c_str(), vz::CoveredLanguages(cmap.ranges).c_str(),
                  withNeeded ? (vz::CoversAll(cmap.ranges, needed) ? "1" : "0") : "-",
                  cmap.error.c_str());
    }
  }
  return 0;
}
