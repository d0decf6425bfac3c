// SPDX-License-Identifier: MIT
// Fuzz target over the font readers: the bytes are a font file, read through
// the table directory, the naming cells and the OS/2 cells into a report on
// /dev/null. Without libFuzzer, main() replays files and folders of inputs.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scan/font_file.h"
#include "scan/naming_cells.h"
#include "scan/os2_cells.h"
#include "scan/report_file.h"
#include "scan/sfnt_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int memFd = ::memfd_create("font", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(memFd);
  if (memFd < 0 || ::ftruncate(memFd, 0) != 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(memFd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  static vz::PendingIoError io;
  static vz::FontFile font(io);
  static vz::ReportFile report(io);
  if (!report.IsOpen()) report.Create("/dev/null");
  font.Open(AT_FDCWD, path.c_str());
  const vz::TableOffsets offsets = vz::LocateTables(font);
  vz::WriteNamingCells(font, offsets.nameOffset, report);
  [[maybe_unused]] const bool wentOn = vz::WriteOS2Cells(font, offsets.os2Offset, report, io);
  report.Flush();
  font.Close();
  io.Take();
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.emplace_back(argv[i]);
    }
  }
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
#endif
