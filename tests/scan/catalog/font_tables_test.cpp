// SPDX-License-Identifier: MIT
#include "scan/catalog/font_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/catalog/catalog_page.h"
#include "scan/record/byte_source.h"
#include "scan/record/record_columns.h"
#include "tests/scan/catalog/page_text.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

// Checks that a catalogue entry comes out the same whether a face is drawn from its file's whole
// bytes or from tables read on demand. Entries builds the page text either way, and the first test
// compares both texts over corpus, system, garbage and truncated fonts. The other two tests put a
// byte-counting source under the tables: one bounds how much is read, the other makes reads fail
// and looks for the reason in the entries.
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoArabic[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

/// Bytes in memory that count what is read of them and fail every read past
/// `failAfter` bytes.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(std::string_view bytes, std::uint64_t failAfter = UINT64_MAX)
      : memory_(bytes), failAfter_(failAfter) {}
  std::uint64_t Size() const override { return memory_.Size(); }
  ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                   std::uint64_t until) override {
    // The subtraction gives the bytes still allowed. With failAfter 2000 and 1900 read, 100
    // remain, so a read of 101 fails, while a later one of 100 still passes because a refused read
    // is not counted.
    if (n > failAfter_ - std::min(failAfter_, read_)) return ReadFault::System(EIO);
    read_ += n;
    return memory_.ReadAt(offset, n, dst, until);
  }
  std::uint64_t read() const { return read_; }

 private:
  MemorySource memory_;
  std::uint64_t failAfter_;
  std::uint64_t read_ = 0;
};

/// The entries of a file's first `faces` faces, drawn from its whole bytes
/// or from its tables read as they are asked for.
std::string Entries(const std::string& bytes, unsigned faces, const std::string& sample,
                    FontTables* tables) {
  CatalogPage page(sample);
  std::string out;
  for (unsigned index = 0; index < faces; ++index) {
    CatalogFace face;
    face.path = "f";
    face.index = std::to_string(index);
    FaceBytes source;
    source.index = index;
    // A null pointer selects the whole bytes. Otherwise the faces share one FontTables, so a
    // collection is read through a single Start.
    if (tables != nullptr) {
      source.tables = tables;
    } else {
      source.bytes = bytes;
    }
    page.AppendFace(out, face, source);
  }
  return out;
}

std::string Corpus(const char* name) {
  return test::ReadFile(std::string(VZ_CATALOG_CORPUS) + "/" + name);
}

TEST(FontTables, DrawsAsTheWholeFileDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    unsigned faces;
  };
  std::vector<Case> cases = {
      {"latin", Corpus("latin.ttf"), 1},
      {"arabic", Corpus("arabic.ttf"), 1},
      {"cff", Corpus("cff.otf"), 1},
      {"devanagari", Corpus("devanagari.ttf"), 1},
      {"collection", Corpus("pair.ttc"), 3},
      {"variable", Corpus("bars-vf.ttf"), 1},
      {"garbage", std::string(4096, '\xFF'), 1},
  };
  for (const char* path : {kDejaVu, kNotoArabic}) {
    if (std::filesystem::exists(path)) cases.push_back({path, test::ReadFile(path), 1});
  }
  const std::string dejavu = std::filesystem::exists(kDejaVu) ? test::ReadFile(kDejaVu) : "";
  for (const std::size_t cut : {12u, 200u, 5000u, 50000u, 300000u}) {
    // A cut at or past the end would only repeat the whole file. The cut at 12 keeps the sfnt
    // header and none of its table records.
    if (cut < dejavu.size()) cases.push_back({"cut", dejavu.substr(0, cut), 1});
  }
  for (const Case& c : cases) {
    // The face's own letters, and accents drawn from components.
    for (const std::string sample :
         {"", "Tiếng Việt Åé ﬁ \xD8\xA8\xD8\xA8 \xE0\xA4\x95\xE0\xA4\xBF"}) {
      // The size tells the truncated fonts apart, as they share one name.
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()) + " " + sample);
      MemorySource memory(c.bytes);
      FontTables tables;
      tables.Start(memory);
      EXPECT_EQ(Entries(c.bytes, c.faces, sample, nullptr),
                Entries(c.bytes, c.faces, sample, &tables));
      EXPECT_EQ("", tables.fault());
    }
  }
}

TEST(FontTables, ReadsTheTablesAskedForAndOnlyTheOutlinesDrawn) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is missing";
  const std::string bytes = test::ReadFile(kDejaVu);
  CountingSource source(bytes);
  FontTables tables;
  tables.Start(source);
  // With tables given, the bytes argument goes unused, so the drawing has to read through the
  // counting source.
  const std::string entry = Entries(bytes, 1, "Hello", &tables);
  // Without a drawing the bound on bytes read would prove nothing, since a face given up early
  // reads little.
  EXPECT_EQ(1u, test::Count(entry, "<svg class=\"s\""));
  // DejaVu Sans's outlines are most of its 757 KB; its hinting is not read either.
  EXPECT_LT(source.read(), bytes.size() / 4);
}

TEST(FontTables, AReadThatFailsIsTheReasonOfTheFacesOfItsFile) {
  const std::string bytes = Corpus("pair.ttc");
  CountingSource source(bytes, 2000);
  FontTables tables;
  tables.Start(source);
  const std::string entries = Entries(bytes, 2, "", &tables);
  EXPECT_EQ(0u, test::Count(entries, "<svg"));
  const std::vector<std::string> reasons =
      test::Between(entries, "<p class=\"reason\">Non dessinée : ", "</p>");
  // The vector of two checks count and text at once: both faces must carry the same input/output
  // error.
  EXPECT_EQ(std::vector<std::string>(2, ErrorText(IoCodeFromErrno(EIO), {}, EIO)), reasons);
  EXPECT_EQ(0u, test::Count(entries, "class=\"metrics\""));
}

}  // namespace
}  // namespace vz
