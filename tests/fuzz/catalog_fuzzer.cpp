// SPDX-License-Identifier: MIT
// Fuzz target over the catalogue's drawing: the bytes are a font file, whose
// first two faces get their entry in the page (HarfBuzz reads a copy of
// exactly the input's size; the sample line, its drawing, each named
// instance's drawing and the metrics are made as the page makes them).
// Every entry must be one element holding either a drawing or its reason,
// every drawing one closed <svg>, and nothing of the page past its bounds;
// drawn from the file's tables read as HarfBuzz asks for them, the entries
// must be those drawn from the whole file.
// Without libFuzzer, main() replays files and folders of inputs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "scan/catalog/catalog_page.h"
#include "scan/catalog/face_drawing.h"
#include "scan/catalog/font_tables.h"
#include "scan/record/byte_source.h"
#include "tests/fuzz/replay_main.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& entry) {
  std::fprintf(stderr, "catalog_fuzzer: %s\n%.2000s\n", what, entry.c_str());
  std::abort();
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that AddressSanitizer sees any read past it.
  const std::unique_ptr<char[]> exact(new char[size + 1]);
  std::copy(data, data + size, exact.get());
  const std::string_view bytes(exact.get(), size);
  vz::CatalogPage page, tablesPage;
  vz::MemorySource memory(bytes);
  vz::FontTables tables;
  tables.Start(memory);
  for (unsigned index : {0u, 1u}) {
    vz::CatalogFace face;
    face.path = "f.ttf";
    face.index = std::to_string(index);
    face.sampleText = index == 1 ? "Hamburgefonstiv \xD8\xA8\xD8\xA8 \xE0\xA4\x95\xE0\xA4\xBF" : "";
    std::string entry;
    page.AppendFace(entry, face, {bytes, index, {}});
    if (Count(entry, "<article ") != 1 || Count(entry, "</article>") != 1)
      Fail("not one element", entry);
    const std::size_t drawings = Count(entry, "<svg class=\"s\"");
    const std::size_t reasons = Count(entry, "<p class=\"reason\">");
    if (drawings == 0 && reasons == 0) Fail("neither a drawing nor a reason", entry);
    if (Count(entry, "<svg ") != Count(entry, "</svg>")) Fail("an <svg> not closed", entry);
    // Per drawing: its outlines within their bound, 65 drawings at most.
    if (entry.size() > 66 * (vz::FaceDrawing::kMostLineBytes + 64 * 1024))
      Fail("an entry past its bound", entry.substr(0, 2000));
    vz::FaceBytes read;
    read.index = index;
    read.tables = &tables;
    std::string fromTables;
    tablesPage.AppendFace(fromTables, face, read);
    if (tables.fault().empty() && fromTables != entry)
      Fail("the tables read one by one draw otherwise", entry + "\n" + fromTables);
  }
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  return vz::test::ReplayInputs(argc, argv, LLVMFuzzerTestOneInput);
}
#endif
