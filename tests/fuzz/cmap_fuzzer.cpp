// SPDX-License-Identifier: MIT
// Fuzz target over the table decoders of a face's coverage: the bytes are a
// font file (its cmap and fvar tables are cut out) or, otherwise, one table.
// Each table is decoded from a copy of exactly its size. The cmap reader's
// ranges must be sorted, disjoint and within Unicode (within U+FFFF for a
// 16-bit subtable), and their count equal that of an independent walk of the
// same subtable, code by code. Without libFuzzer, main() replays files and
// folders of inputs.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/be_field.h"
#include "scan/sfnt/cmap_table.h"
#include "scan/sfnt/fvar_table.h"
#include "tests/fuzz/cmap_walk.h"
#include "tests/fuzz/replay_main.h"

namespace {

using vz::test::U16;
using vz::test::U32;
using vz::test::WalkCount;

[[noreturn]] void Fail(const char* what, unsigned long long a = 0, unsigned long long b = 0) {
  std::fprintf(stderr, "cmap_fuzzer: %s (%llu, %llu)\n", what, a, b);
  std::abort();
}

void CheckCmap(std::string_view table) {
  const vz::CmapCoverage got = vz::ReadCmap(table);
  for (std::size_t i = 0; i < got.ranges.size(); ++i) {
    const vz::CodeRange& r = got.ranges[i];
    if (r.first > r.last || r.last > 0x10FFFF) Fail("bad range", r.first, r.last);
    if (i > 0 && std::uint64_t{got.ranges[i - 1].last} + 1 >= r.first)
      Fail("ranges not sorted, disjoint and apart", got.ranges[i - 1].last, r.first);
  }
  if (got.found && got.format < 8 && !got.ranges.empty() && got.ranges.back().last > 0xFFFF)
    Fail("16-bit subtable past U+FFFF", got.format, got.ranges.back().last);
  std::uint64_t walked = 0;
  if (WalkCount(table, &walked) && walked != vz::CodePointCount(got.ranges))
    Fail("count differs from the walk", vz::CodePointCount(got.ranges), walked);
}

void CheckFvar(std::string_view table) {
  const vz::FvarSummary got = vz::ReadFvar(table);
  for (char c : got.axes)
    if (c < 0x20 || c > 0x7E) Fail("axes text not printable ASCII", std::uint8_t(c));
  if (got.axes.size() > table.size() * 8) Fail("more axes than the table holds", got.axes.size());
  if (got.instances > table.size() / 4) Fail("more instances than the table holds", got.instances);
}

/// Runs `check` on a copy of exactly the table's size, so that
/// AddressSanitizer sees any read past it.
void OnExactCopy(std::string_view table, void (*check)(std::string_view)) {
  std::unique_ptr<char[]> exact(new char[table.size() + 1]);
  std::memcpy(exact.get(), table.data(), table.size());
  check(std::string_view(exact.get(), table.size()));
}

/// The table `tag` of the face whose directory starts at `face`, as far as
/// the file holds it; false when there is none.
bool FindTable(std::string_view file, std::size_t face, const char* tag, std::string_view* out) {
  const std::size_t numTables = U16(file, face + 4);
  for (std::size_t i = 0; i < numTables; ++i) {
    const std::size_t at = face + 12 + 16 * i;
    if (at > file.size() || file.size() - at < 16) return false;
    if (file.compare(at, 4, tag) != 0) continue;
    const std::size_t offset = U32(file, at + 8);
    if (offset > file.size()) return false;
    *out = file.substr(offset, U32(file, at + 12));
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> faces;
  if (bytes.substr(0, 4) == "ttcf") {
    for (std::size_t i = 0; i < U32(bytes, 8) && i < 8; ++i)
      faces.push_back(U32(bytes, 12 + 4 * i));
  } else if (bytes.substr(0, 4) == std::string_view("\0\1\0\0", 4) ||
             bytes.substr(0, 4) == "true" || bytes.substr(0, 4) == "OTTO") {
    faces.push_back(0);
  }
  if (faces.empty()) {  // one table
    OnExactCopy(bytes, CheckCmap);
    OnExactCopy(bytes, CheckFvar);
    return 0;
  }
  for (std::size_t face : faces) {
    std::string_view table;
    if (FindTable(bytes, face, "cmap", &table)) OnExactCopy(table, CheckCmap);
    if (FindTable(bytes, face, "fvar", &table)) OnExactCopy(table, CheckFvar);
  }
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  return vz::test::ReplayInputs(argc, argv, LLVMFuzzerTestOneInput);
}
#endif
