// SPDX-License-Identifier: MIT
// Fuzz target over the font readers: the bytes are a font file, read through
// the table directory, the naming cells and the OS/2 cells into a report held
// in memory. Every input is read twice, through the read windows from a file
// and straight from the input bytes, one read call each, and both must give
// the same cells and codes; the table
// offsets and the OS/2 cells are checked against a decoding of their own.
// Without libFuzzer, main() replays files and folders of inputs.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scan/report/font_file.h"
#include "scan/report/naming_cells.h"
#include "scan/report/os2_cells.h"
#include "scan/report/report_file.h"
#include "scan/report/sfnt_directory.h"
#include "scan/walk/output_file.h"
#include "tests/fuzz/replay_main.h"

namespace {

struct Row {
  vz::TableOffsets offsets;
  std::string report;
  int code = 0;
  bool wentOn = false;
};

/// The input itself, served as the file by the direct reader: its reads cost
/// no system call, and they model the file on their own.
std::string_view input;

ssize_t ReadInput(int, void* dst, std::size_t n, off_t offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const std::size_t at = static_cast<std::size_t>(offset);
  if (at >= input.size()) return 0;
  const std::size_t take = std::min(n, input.size() - at);
  std::memcpy(dst, input.data() + at, take);
  return static_cast<ssize_t>(take);
}

Row ReadRow(const std::string& path, bool windowed) {
  static const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  static vz::PendingIoError io;
  static vz::FontFile windowedFont(io), directFont(io, ReadInput);
  vz::FontFile& font = windowed ? windowedFont : directFont;
  static std::string* into = nullptr;
  static vz::OutputFile output([](int, const void* data, std::size_t size) {
    into->append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  });
  static vz::ReportFile report(io, output);
  Row row;
  into = &row.report;
  output.Adopt(devNull);
  font.Open(AT_FDCWD, path.c_str());
  if (!windowed) font.DisableWindow();
  row.offsets = vz::LocateTables(font);
  vz::WriteNamingCells(font, row.offsets.nameOffset, report);
  row.wentOn = vz::WriteOS2Cells(font, row.offsets.os2Offset, report, io);
  report.Flush();
  output.Close();
  font.Close();
  row.code = io.Take();
  return row;
}

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
unsigned U16(const std::uint8_t* p) { return unsigned{p[0]} << 8 | p[1]; }
int S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }

/// The 42 OS/2 cells of a whole 86-byte record, decoded here on their own.
std::string Os2Cells(const std::uint8_t* r) {
  std::string out;
  const auto number = [&](long v) { out += std::to_string(v) + "|"; };
  const auto bits = [&](const std::uint8_t* p) {
    out += '\'';
    for (int bit = 31; bit >= 0; --bit) out += (U32(p) >> bit) & 1 ? '1' : '0';
    out += '|';
  };
  number(U16(r));
  number(S16(r + 2));
  number(U16(r + 4));
  number(U16(r + 6));
  for (int at = 8; at <= 28; at += 2) number(S16(r + at));
  for (int at = 30; at < 42; ++at) number(r[at]);
  for (int at = 42; at < 58; at += 4) bits(r + at);
  for (int at = 58; at < 62; ++at) {  // the vendor id: "|", CR and LF shown as "\"
    const char c = static_cast<char>(r[at]);
    out += c == '|' || c == '\r' || c == '\n' ? '\\' : c;
  }
  out += '|';
  for (int at = 62; at <= 66; at += 2) number(U16(r + at));
  for (int at = 68; at <= 72; at += 2) number(S16(r + at));
  number(U16(r + 74));
  number(U16(r + 76));
  bits(r + 78);
  bits(r + 82);
  return out;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int memFd = ::memfd_create("font", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(memFd);
  if (memFd < 0 || ::ftruncate(memFd, 0) != 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(memFd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  input = std::string_view(reinterpret_cast<const char*>(data), size);
  const Row windowed = ReadRow(path, true);
  const Row direct = ReadRow(path, false);
  Check(windowed.report == direct.report, "windowed and direct reads give the same cells");
  Check(windowed.code == direct.code && windowed.wentOn == direct.wentOn,
        "windowed and direct reads give the same code");

  // A directory that the file holds whole: its offsets, the last of a tag winning.
  if (size >= 12 && 12 + 16 * std::size_t{U16(data + 4)} <= size) {
    vz::TableOffsets expected;
    for (std::size_t i = 0; i < U16(data + 4); ++i) {
      const std::uint8_t* record = data + 12 + 16 * i;
      if (std::string_view(reinterpret_cast<const char*>(record), 4) == "name") {
        expected.nameOffset = U32(record + 8);
      }
      if (std::string_view(reinterpret_cast<const char*>(record), 4) == "OS/2") {
        expected.os2Offset = U32(record + 8);
      }
    }
    Check(expected.nameOffset == windowed.offsets.nameOffset &&
              expected.os2Offset == windowed.offsets.os2Offset,
          "table offsets");
  }
  // No byte of the font adds a cell or a row: 4 naming cells and 42 OS/2 cells at most.
  Check(windowed.report.find_first_of("\r\n") == std::string::npos, "no line end in the cells");
  Check(std::count(windowed.report.begin(), windowed.report.end(), '|') <= 46, "no extra cell");
  if (windowed.offsets.nameOffset == vz::kMissingTable) {
    Check(windowed.report.rfind("Name Table Missing !!!!!||||", 0) == 0, "naming marker");
  }
  // 42 cells are written only when nothing failed: the whole record was there.
  if (windowed.wentOn && windowed.offsets.os2Offset == vz::kMissingTable) {
    Check(EndsWith(windowed.report, "OS/2 Table Missing !!!!!"), "OS/2 marker");
  } else if (windowed.wentOn) {
    const std::size_t at = windowed.offsets.os2Offset;
    Check(at <= size && size - at >= sizeof(vz::OS2Record), "a whole OS/2 record was read");
    Check(EndsWith(windowed.report, Os2Cells(data + at)), "the 42 OS/2 cells");
  }
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  return vz::test::ReplayInputs(argc, argv, LLVMFuzzerTestOneInput);
}
#endif
