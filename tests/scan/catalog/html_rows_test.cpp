// SPDX-License-Identifier: MIT
// The catalogue as the scan writes it: an entry for every csv row.
#include "scan/catalog/html_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scan/scan.h"
#include "tests/scan/catalog/page_text.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

// Scans one directory of good, odd and unreadable font files twice, as csv and as html, and checks
// that the two reports agree row by row. SetUp lays out the files, Scan runs the real scan with a
// host that never asks, and CsvRecords and Entries bring both outputs to comparable lists. A
// second test checks which columns the page shows by default and on request.
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class QuietHost : public ScanHost {
 public:
  // Answering yes lets a scan run through without anyone to ask.
  bool AskReplace(std::string_view, std::string_view) override { return true; }
  void SetStatus(std::string_view) override {}
  void ShowStop(std::string_view) override {}
};

/// The records of a csv text (RFC 4180), header first.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  // Starts with one record of one empty cell, so that back().back() is valid from the first
  // character on.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside a quoted cell stands for one: "a""b" gives a"b. The extra step of i
      // keeps the second quote from closing the cell.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        records.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\n') {
      // The newline that ends the text opens no record, so "a,b\n" is one record of two cells.
      // Newlines within quotes never get here.
      if (i + 1 < text.size()) records.emplace_back(1);
    } else {
      records.back().back() += c;
    }
  }
  return records;
}

/// "path|index" of each entry of a page, in its order.
std::vector<std::string> Entries(const std::string& html) {
  const std::vector<std::string> paths = Between(html, " data-path=\"", "\"");
  const std::vector<std::string> indexes = Between(html, " data-index=\"", "\"");
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < paths.size() && i < indexes.size(); ++i)
    entries.push_back(paths[i] + "|" + indexes[i]);
  return entries;
}

class HtmlRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is missing";
    fonts.Write("a.ttf", ReadFile(kDejaVu));
    SfntBuilder member;
    // A member with an OS/2 table and no outlines gives a row to read but nothing to draw.
    member.AddTable("OS/2", Os2Table());
    fonts.Write("b.ttc", Collection({member, member}));
    fonts.Write("c.ttf", "not a font at all");
    ::mkdir((fonts / "d.ttf").c_str(), 0755);
    // Past the bound of a file's reads: its rows are read, it is not drawn.
    const int big = ::open((fonts / "e.ttf").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(big, 0);
    // The size is 16777217 bytes, one more than 16 Mio; ftruncate sets it without writing the
    // content.
    ASSERT_EQ(0, ::ftruncate(big, (std::int64_t{16} << 20) + 1));
    ::close(big);
  }

  std::string Scan(ScanRequest::Output output, RecordOptions record = {}) {
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / "out";
    request.output = output;
    request.listing.patterns = {"*.ttf", "*.ttc"};
    request.record = std::move(record);
    QuietHost host;
    const ScanResult result = RunScan(request, host);
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
    EXPECT_EQ(ScanResult::Outcome::kFinished, result.outcome);
    const std::string text = ReadFile(out / "out");
    ::unlink((out / "out").c_str());
    return text;
  }

  TempDir fonts, out;
};

TEST_F(HtmlRowsTest, AnEntryForEveryCsvRowWithItsDrawingOrItsReason) {
  const auto rows = CsvRecords(Scan(ScanRequest::Output::kCsv));
  const std::string html = Scan(ScanRequest::Output::kHtml);
  std::vector<std::string> expected;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The index is empty for a file that is not a collection, hence "a.ttf|" beside "b.ttc|0".
    expected.push_back(rows[i][kPathColumn] + "|" + rows[i][kIndexColumn]);
  }
  EXPECT_EQ(
      (std::vector<std::string>{"a.ttf|", "b.ttc|0", "b.ttc|1", "c.ttf|", "d.ttf|", "e.ttf|"}),
      expected);
  EXPECT_EQ(expected, Entries(html));
  EXPECT_EQ(1u, Count(html, "<svg class=\"s\""));
  // Five reasons for six entries, in page order: the two members of b.ttc, c.ttf, the directory
  // d.ttf, and e.ttf. Only a.ttf is drawn.
  EXPECT_EQ((std::vector<std::string>{"aucun glyphe lisible", "aucun glyphe lisible",
                                      "aucun glyphe lisible", "Erreur N°5 : File access denied.",
                                      "fichier de plus de 16 Mio"}),
            Between(html, "<p class=\"reason\">Non dessinée : ", "</p>"));
  // Each entry's Erreur is the csv row's.
  std::vector<std::string> errors;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (!rows[i].back().empty()) errors.push_back(rows[i].back());
  }
  std::vector<std::string> shown = Between(html, "<dd data-k=\"error\">", "</dd>");
  for (std::string& text : shown) {
    // The page escapes apostrophes and the csv does not. The loop ends because the replacement
    // never contains the text searched for.
    for (std::size_t at; (at = text.find("&#39;")) != std::string::npos;) text.replace(at, 5, "'");
  }
  EXPECT_EQ(errors, shown);
}

TEST_F(HtmlRowsTest, ShowsTheColumnsAskedForAndReadsTheNamesItNeeds) {
  const std::string plain = Scan(ScanRequest::Output::kHtml);
  EXPECT_EQ(std::string::npos, plain.find("data-k=\"name.")) << "only the page's own fields";
  EXPECT_NE(std::string::npos, plain.find("<dd data-k=\"family\">DejaVu Sans</dd>"));
  RecordOptions asked;
  asked.coverage = true;
  asked.names.ids = {19};
  const std::string more = Scan(ScanRequest::Output::kHtml, asked);
  // Six is one field per entry, so files that cannot be read get the asked columns too.
  EXPECT_EQ(6u, Count(more, "<dd data-k=\"cmap.languages\">"));
  EXPECT_EQ(6u, Count(more, "<dd data-k=\"name.sampleText\">"));
  const std::vector<std::string> languages = Between(more, " data-langs=\"", "\"");
  ASSERT_EQ(1u, languages.size());
  // The added spaces let "vi" match as a whole word at either end of the list, and not inside a
  // longer code.
  EXPECT_NE(std::string::npos, (" " + languages[0] + " ").find(" vi "));
}

}  // namespace
}  // namespace vz
