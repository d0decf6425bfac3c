// SPDX-License-Identifier: MIT
// Fuzz target over the face reader of the csv and jsonl rows: the bytes are a
// font file or a collection, read from memory of exactly their size; every
// row must give a csv line with one field per column and a JSON object line,
// all text valid UTF-8; the bytes read stay within the bound per file, and
// the OS/2 values of a plain font are checked against a decoding of their
// own, its cmap.characters against an independent walk of its cmap and the
// cmap reader run on a copy of exactly the table's size (nothing outside it
// is read). The faces that a needed text keeps are among those rows. A font
// or collection whose tables lie in the input gives the same rows once
// wrapped as WOFF and as WOFF2. The rows stay in proportion to the file: a
// collection gives a whole row once per member offset, a short one to each
// member that repeats an offset. The read-ahead hints of the input, as a
// file, add up to no more than the bytes that its reading may take. Without
// libFuzzer, main() replays files and folders of inputs and a few hostile
// headers made here.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/coverage.h"
#include "scan/record/face_reader.h"
#include "scan/record/name_text.h"
#include "scan/record/record_writer.h"
#include "scan/record/row_text.h"
#include "scan/record/web_font.h"
#include "scan/sfnt/cmap_table.h"
#include "scan/walk/read_ahead.h"
#include "tests/fuzz/cmap_walk.h"
#include "tests/fuzz/replay_main.h"
#include "tests/support/counting_source.h"
#include "tests/support/web_font_builder.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "record_fuzzer: %s: %.*s\n", what, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

/// The fields of one csv line (RFC 4180), or -1 when the quoting is broken
/// or the line does not end with its one line feed.
long CsvFields(std::string_view line) {
  long fields = 1;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          ++i;
        } else {
          quoted = false;
          if (i + 1 < line.size() && line[i + 1] != ',' && line[i + 1] != '\n') return -1;
        }
      }
    } else if (c == '"') {
      if (i > 0 && line[i - 1] != ',') return -1;
      quoted = true;
    } else if (c == ',') {
      ++fields;
    } else if (c == '\n') {
      return i + 1 == line.size() ? fields : -1;
    } else if (c == '\r') {
      return -1;
    }
  }
  return -1;
}

/// A tiny check of one JSON line: an object of string keys and values that
/// are strings, numbers or null; returns the number of keys or -1.
long JsonKeys(std::string_view s) {
  std::size_t i = 0;
  auto string = [&]() -> bool {
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x20) return false;
      if (c == '"') return ++i, true;
      if (c == '\\') {
        if (++i >= s.size()) return false;
        if (s[i] == 'u') {
          if (i + 4 >= s.size()) return false;
          for (std::size_t k = 1; k <= 4; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(s[i + k]))) return false;
          i += 4;
        } else if (std::strchr("\"\\/bfnrt", s[i]) == nullptr) {
          return false;
        }
      }
    }
    return false;
  };
  std::function<bool()> value = [&]() -> bool {
    if (i < s.size() && s[i] == '"') return string();
    if (s.substr(i, 4) == "null") return i += 4, true;
    if (i < s.size() && (s[i] == '[' || s[i] == '{')) {  // an array or an object
      const char close = s[i] == '[' ? ']' : '}';
      const bool object = close == '}';
      if (++i < s.size() && s[i] == close) return ++i, true;
      while (true) {
        if (object && (!string() || i >= s.size() || s[i++] != ':')) return false;
        if (!value() || i >= s.size()) return false;
        if (s[i] == close) return ++i, true;
        if (s[i++] != ',') return false;
      }
    }
    const std::size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    return i > start && std::isdigit(static_cast<unsigned char>(s[i - 1]));
  };
  if (s.size() < 3 || s[0] != '{' || s.substr(s.size() - 2) != "}\n") return -1;
  i = 1;
  long keys = 0;
  while (true) {
    if (!string() || i >= s.size() || s[i++] != ':' || !value()) return -1;
    ++keys;
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    return i + 2 == s.size() ? keys : -1;
  }
}

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
long U16(const std::uint8_t* p) { return long{p[0]} << 8 | p[1]; }
long S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }

/// The 42 OS/2 values of a whole version 1 record, decoded here on their own:
/// numbers, then -1 - value for a bit range, the vendor id left out (-2).
std::vector<long long> Os2Values(const std::uint8_t* r) {
  std::vector<long long> out;
  out.push_back(U16(r));
  out.push_back(S16(r + 2));
  out.push_back(U16(r + 4));
  out.push_back(U16(r + 6));
  out.push_back(U16(r + 8));  // fsType: unsigned, as OpenType has it
  for (int at = 10; at <= 28; at += 2) out.push_back(S16(r + at));
  for (int at = 30; at < 42; ++at) out.push_back(r[at]);
  for (int at = 42; at < 58; at += 4) out.push_back(-1 - static_cast<long long>(U32(r + at)));
  out.push_back(-2);
  for (int at = 62; at <= 66; at += 2) out.push_back(U16(r + at));
  for (int at = 68; at <= 72; at += 2) out.push_back(S16(r + at));
  out.push_back(U16(r + 74));
  out.push_back(U16(r + 76));
  out.push_back(-1 - static_cast<long long>(U32(r + 78)));
  out.push_back(-1 - static_cast<long long>(U32(r + 82)));
  return out;
}

/// For a font (not a collection) whose directory the input holds whole and
/// whose last OS/2 record gives a table of version 1 or more holding 86
/// bytes: the record's values are those decoded here.
void CheckOs2(const std::uint8_t* data, std::size_t size, const std::vector<vz::Cell>& row) {
  // A collection's members, and the faces of a web font (whose tables are
  // compressed), are checked through their own sfnt form.
  if (size < 12 || std::memcmp(data, "ttcf", 4) == 0 || vz::IsWebFont(U32(data))) return;
  const std::size_t tables = static_cast<std::size_t>(U16(data + 4));
  if (12 + 16 * tables > size) return;
  std::uint64_t at = 0, length = 0;
  bool found = false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::uint8_t* record = data + 12 + 16 * i;
    if (std::memcmp(record, "OS/2", 4) != 0) continue;
    found = true;
    at = U32(record + 8);
    length = U32(record + 12);
  }
  if (!found || at >= size || std::min<std::uint64_t>(length, size - at) < 86) return;
  if (U16(data + at) < 1) return;
  const std::vector<long long> want = Os2Values(data + at);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const vz::Cell& cell = row[vz::kFirstOS2Column + i];
    long long got = cell.number;
    if (cell.kind == vz::Cell::Kind::kBits) got = -1 - got;
    if (cell.kind == vz::Cell::Kind::kText) got = -2;
    if (cell.kind == vz::Cell::Kind::kNull || got != want[i]) Fail("OS/2 value", row[0].text);
  }
}

/// For a font (not a collection) whose directory the input holds whole: the
/// row's cmap.characters, when set, is the count of an independent walk of
/// its last cmap record's table, and that of the cmap reader on a copy of
/// exactly the table's bytes; it is null when that table has a fault or
/// runs past the file.
void CheckCmap(const std::uint8_t* data, std::size_t size, const vz::Cell& characters,
               const vz::Cell& error) {
  // A collection's members, and the faces of a web font (whose tables are
  // compressed), are checked through their own sfnt form.
  if (size < 12 || std::memcmp(data, "ttcf", 4) == 0 || vz::IsWebFont(U32(data))) return;
  const std::size_t tables = static_cast<std::size_t>(U16(data + 4));
  if (12 + 16 * tables > size) return;
  const std::uint8_t* record = nullptr;
  for (std::size_t i = 0; i < tables; ++i) {
    if (std::memcmp(data + 12 + 16 * i, "cmap", 4) == 0) record = data + 12 + 16 * i;
  }
  if (record == nullptr) {
    if (characters.kind != vz::Cell::Kind::kNull) Fail("cmap.characters without a cmap", "");
    return;
  }
  const std::uint64_t at = U32(record + 8), length = U32(record + 12);
  if (at > size || length > size - at) {  // the row says the table lies outside the file
    if (characters.kind != vz::Cell::Kind::kNull) Fail("cmap.characters of a cut table", "");
    return;
  }
  if (characters.kind == vz::Cell::Kind::kNull) {
    // Only a fault (of the table, or the bound of the file spent) leaves it unread.
    if (error.kind == vz::Cell::Kind::kNull) Fail("no cmap.characters and no Erreur", "");
    return;
  }
  std::unique_ptr<char[]> exact(new char[length + 1]);
  if (length > 0) std::memcpy(exact.get(), data + at, length);
  const std::string_view table(exact.get(), length);
  const vz::CmapCoverage cmap = vz::ReadCmap(table);
  if (cmap.fault) Fail("cmap.characters of a table with a fault", cmap.fault.detail);
  const std::uint64_t read = vz::CodePointCount(cmap.ranges);
  if (static_cast<std::uint64_t>(characters.number) != read) Fail("cmap.characters", "");
  std::uint64_t walked = 0;
  if (vz::test::WalkCount(table, &walked) && walked != read) Fail("cmap walk", "");
}

/// Each row that ReadFaces gives for `bytes`, as its csv line; 64 at most.
std::vector<std::string> CsvRows(std::string_view bytes, const vz::RecordOptions& options) {
  std::vector<vz::Cell> row(vz::RecordColumns(options).size());
  vz::MemorySource source(bytes);
  std::vector<std::string> lines;
  vz::ReadFaces(source, options, row, [&] {
    lines.emplace_back();
    vz::AppendCsvRow(lines.back(), row);
    return lines.size() < 64;
  });
  return lines;
}

/// A font or collection whose tables all lie in the input, and are few
/// enough that no bound is met, gives the same rows wrapped as WOFF (a
/// font) and as WOFF2.
void CheckWrapped(std::string_view input, const vz::RecordOptions& options,
                  const std::vector<std::string>& rows) {
  if (input.size() > (std::size_t{4} << 20)) return;
  const bool collection = input.substr(0, 4) == "ttcf";
  std::vector<vz::test::TableBytesOf> tables;
  if (!collection && !vz::test::SfntTables(input, 0, &tables)) return;
  const std::string woff2 = vz::test::Woff2Of(input, 1);
  if (!woff2.empty() && CsvRows(woff2, options) != rows) Fail("WOFF2 rows differ", rows[0]);
  if (collection) return;
  if (CsvRows(vz::test::WoffOf(input), options) != rows) Fail("WOFF rows differ", rows[0]);
}

/// Whether `input` is a collection that names one member offset twice.
bool RepeatsAMember(std::string_view input) {
  if (input.size() < 12 || input.substr(0, 4) != "ttcf") return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
  std::set<std::uint32_t> offsets;
  for (std::size_t at = 12; at + 4 <= input.size() && offsets.size() < 4096; at += 4) {
    if (at - 12 >= std::size_t{U32(data + 8)} * 4) break;
    if (!offsets.insert(U32(data + at)).second) return true;
  }
  return false;
}

/// A row of a collection's member: when it repeats an earlier member, it is
/// short and that member has the same offset; otherwise its offset is new.
void CheckRepeat(const std::uint8_t* data, std::size_t size, const std::vector<vz::Cell>& row,
                 std::int64_t repeatOf, std::set<std::uint32_t>& whole) {
  const vz::Cell& index = row[vz::kIndexColumn];
  if (size < 12 || std::memcmp(data, "ttcf", 4) != 0 || index.kind != vz::Cell::Kind::kInt) return;
  const auto offsetOf = [&](std::int64_t member) {
    return 12 + 4 * static_cast<std::uint64_t>(member) + 4 <= size
               ? U32(data + 12 + 4 * static_cast<std::size_t>(member))
               : 0u;
  };
  if (repeatOf < 0) {
    if (!whole.insert(offsetOf(index.number)).second) Fail("a face given whole twice", "");
    return;
  }
  if (repeatOf >= index.number || offsetOf(repeatOf) != offsetOf(index.number))
    Fail("a short row for a member that repeats none", "");
  if (row[vz::kFirstFontColumn].text !=
      vz::RepeatedMemberText(static_cast<std::uint64_t>(repeatOf)))
    Fail("a short row without its member", row[vz::kFirstFontColumn].text);
  for (std::size_t i = vz::kFirstFontColumn + 1; i < row.size(); ++i) {
    if (i != vz::kIndexColumn && row[i].kind != vz::Cell::Kind::kNull)
      Fail("a short row with more", row[i].text);
  }
}

/// Counts the bytes hinted of each file; its heads come in once asked.
class CountingHints : public vz::HintCalls {
 public:
  void WillNeed(int fd, std::uint64_t, std::uint64_t length) override { hinted[fd] += length; }
  ssize_t ReadIfInMemory(int fd, void* dst, std::size_t n, std::uint64_t offset) override {
    if (!inMemory) {
      errno = EAGAIN;
      return -1;
    }
    return ::pread(fd, dst, n, static_cast<off_t>(offset));
  }
  int InMemory(int, std::uint64_t) override { return -1; }

  bool inMemory = false;
  std::map<int, std::uint64_t> hinted;
};

/// The input as the third of three files opened ahead, its head in memory once
/// hinted: what is hinted of it is no more than its reading may take.
void CheckHints(const std::uint8_t* data, std::size_t size, const vz::RecordOptions& options) {
  const int file = ::memfd_create("record_fuzzer", MFD_CLOEXEC);
  if (file < 0) return;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(file, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  vz::PendingIoError io;
  vz::OutputFile output;
  const vz::ReadAheadPlan plan =
      vz::RecordWriter(io, output, vz::RecordWriter::Format::kJsonl, options).ReadPlan();
  CountingHints hints;
  {
    vz::ReadAhead ahead(
        3,
        [&](std::size_t) {
          vz::OpenedEntry opened;
          opened.fd.Reset(::fcntl(file, F_DUPFD_CLOEXEC, 0));
          ::fstat(opened.fd.get(), &opened.status);
          return opened;
        },
        plan, 2, &hints);
    ahead.Take(0);
    hints.inMemory = true;
    ahead.Take(1);
    ahead.Take(2);
  }
  ::close(file);
  for (const auto& [fd, bytes] : hints.hinted) {
    if (bytes > plan.bound) Fail("more bytes hinted than read", std::to_string(bytes));
  }
}

/// Every table, every naming string, the coverage.
vz::RecordOptions AllColumns() {
  vz::RecordOptions options;
  options.tables = vz::kHeadFields | vz::kHheaFields | vz::kVheaFields | vz::kMaxpFields |
                   vz::kPostFields | vz::kOs2Fields | vz::kFvarFields | vz::kLayoutFields;
  options.coverage = true;
  options.names.all = true;
  options.typed = true;  // lists and objects as JSON values, as jsonl gives them
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vz::RecordOptions options = AllColumns();
  static const std::vector<std::string> columns = vz::RecordColumns(options);
  static const std::size_t charactersColumn = static_cast<std::size_t>(
      std::find(columns.begin(), columns.end(), "cmap.characters") - columns.begin());
  std::vector<vz::Cell> row(columns.size());
  vz::MemorySource memory(std::string_view(reinterpret_cast<const char*>(data), size));
  vz::test::CountingSource source(memory);
  std::size_t rows = 0;
  std::vector<std::int64_t> indexes;  // of the rows given, -1 for a font
  std::string line;
  std::int64_t repeatOf = -1;
  std::set<std::uint32_t> whole;  // the member offsets given a whole row
  vz::ReadFaces(
      source, options, row,
      [&] {
        ++rows;
        if (rows > size / 4 + 2) Fail("more rows than the file can hold offsets for", "");
        for (const vz::Cell& cell : row) {
          if ((cell.kind == vz::Cell::Kind::kText || cell.kind == vz::Cell::Kind::kJson) &&
              vz::ValidUtf8(cell.text) != cell.text)
            Fail("text not UTF-8", cell.text);
        }
        line.clear();
        vz::AppendCsvRow(line, row);
        if (CsvFields(line) != static_cast<long>(columns.size())) Fail("csv fields", line);
        line.clear();
        vz::AppendJsonRow(line, columns, row);
        if (JsonKeys(line) != static_cast<long>(columns.size())) Fail("json line", line);
        if (rows == 1) CheckOs2(data, size, row);
        if (rows == 1) CheckCmap(data, size, row[charactersColumn], row.back());
        CheckRepeat(data, size, row, repeatOf, whole);
        const vz::Cell& index = row[vz::kIndexColumn];
        indexes.push_back(index.kind == vz::Cell::Kind::kInt ? index.number : -1);
        return rows < 64;  // a huge collection: enough rows for one input
      },
      &repeatOf);
  if (rows == 0) Fail("no row", "");
  if (source.read > vz::kReadBoundPerFile) Fail("bytes read past the bound per file", "");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // WOFF2 stores each member's directory apart: its rows repeat no member.
  if (!vz::IsWebFont(size >= 4 ? vz::test::ReadU32(input, 0) : 0) && !RepeatsAMember(input)) {
    CheckWrapped(input, options, CsvRows(input, options));
  }
  CheckHints(data, size, options);

  // With a needed text, the rows given are faces among those above.
  static const vz::RecordOptions filtered = [] {
    vz::RecordOptions o;
    o.filter = true;
    o.needed = {{'A', 'Z'}, {0xE9, 0xE9}};
    return o;
  }();
  std::vector<vz::Cell> shortRow(vz::RecordColumns(filtered).size());
  vz::test::CountingSource again(memory);
  std::size_t kept = 0;
  vz::ReadFaces(again, filtered, shortRow, [&] {
    const vz::Cell& index = shortRow[vz::kIndexColumn];
    const std::int64_t at = index.kind == vz::Cell::Kind::kInt ? index.number : -1;
    if (std::find(indexes.begin(), indexes.end(), at) == indexes.end() && rows < 64)
      Fail("a face kept that gave no row", "");
    if (shortRow.back().kind == vz::Cell::Kind::kText &&
        shortRow.back().text.find("cmap") != std::string::npos)
      Fail("a face kept whose cmap has a fault", shortRow.back().text);
    return ++kept < 64;
  });
  if (kept > rows && rows < 64) Fail("more faces kept than rows", "");
  if (again.read > vz::kReadBoundPerFile) Fail("bytes read past the bound per file", "");

  // With languages and features asked, likewise, and no face kept whose
  // cmap or layout tables have a fault.
  static const vz::RecordOptions byLanguageAndFeature = [] {
    vz::RecordOptions o;
    o.filter = true;
    o.languages = {static_cast<std::uint16_t>(std::max(0, vz::FindLanguage("en")))};
    o.features = {0x6C696761};  // liga
    return o;
  }();
  vz::test::CountingSource third(memory);
  kept = 0;
  vz::ReadFaces(third, byLanguageAndFeature, shortRow, [&] {
    const vz::Cell& index = shortRow[vz::kIndexColumn];
    const std::int64_t at = index.kind == vz::Cell::Kind::kInt ? index.number : -1;
    if (std::find(indexes.begin(), indexes.end(), at) == indexes.end() && rows < 64)
      Fail("a face kept that gave no row", "");
    const std::string& error = shortRow.back().text;
    if (shortRow.back().kind == vz::Cell::Kind::kText &&
        (error.find("cmap") != std::string::npos || error.find("de GSUB") != std::string::npos ||
         error.find("de GPOS") != std::string::npos ||
         error.find("table GSUB") != std::string::npos ||
         error.find("table GPOS") != std::string::npos))
      Fail("a face kept whose cmap or layout has a fault", error);
    return ++kept < 64;
  });
  if (third.read > vz::kReadBoundPerFile) Fail("bytes read past the bound per file", "");
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
namespace {

/// Runs the target on a copy of exactly the input's size, so that
/// AddressSanitizer sees any read past it.
int ExactCopy(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size]);
  if (size > 0) std::memcpy(exact.get(), data, size);
  return LLVMFuzzerTestOneInput(exact.get(), size);
}

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

}  // namespace

int main(int argc, char** argv) {
  // Hostile headers: 2^32-1 members, offsets anywhere, 65535 tables in 12 bytes.
  const std::string ttc = "ttcf" + Be32(0x00010000) + Be32(0xFFFFFFFF);
  const std::string anywhere =
      ttc + Be32(0xFFFFFFF0) + Be32(0x7FFFFFFF) + Be32(0) + Be32(12) + Be32(3);
  const std::string hostile[] = {"", "ttcf", ttc, anywhere,
                                 std::string("\0\1\0\0\xFF\xFF\0\0\0\0\0\0", 12)};
  for (const std::string& bytes : hostile) {
    ExactCopy(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  return vz::test::ReplayInputs(argc, argv, ExactCopy);
}
#endif
