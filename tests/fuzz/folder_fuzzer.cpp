// SPDX-License-Identifier: MIT
// Fuzz target over a whole scan: the bytes make a small folder of entries
// (names that may hold "|", CR and LF, font files, subfolders), scanned once
// on a sound disk and once on a disk that refuses one write-out. Checks: the
// rows come in listing order, each opened by its name as the report shows
// it, one line each; the refused scan stops with "Disk full." and its report
// is exactly what the sound scan had written before that write-out.
// Input: one byte that picks the refused write-out (0: none), then entries of
// [name length (bit 7: a subfolder)] [name bytes] [content length, 2 bytes] [content].
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/scan.h"
#include "scan/scan_seams.h"
#include "scan/walk/listing.h"
#include "tests/fuzz/replay_main.h"

namespace {

class QuietHost : public vz::ScanHost {
 public:
  bool AskReplace(std::string_view, std::string_view) override { return true; }
  void SetStatus(std::string_view) override {}
  void ShowStop(std::string_view message) override { stop.assign(message); }
  std::string stop;
};

struct Scan {
  vz::ScanResult result;
  std::string report;
  std::vector<std::size_t> writes;
  std::string stop;
};

Scan RunOnce(const std::string& folder, std::size_t refused) {
  static const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  Scan scan;
  QuietHost host;
  vz::ScanRequest request;
  request.directory = folder;
  request.reportFd = devNull;
  vz::ScanSeams seams;
  seams.write = [&scan, refused](int, const void* data, std::size_t size) -> ssize_t {
    if (scan.writes.size() + 1 == refused) {
      errno = ENOSPC;
      return -1;
    }
    scan.writes.push_back(size);
    scan.report.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  };
  scan.result = vz::RunScan(request, host, seams);
  scan.stop = host.stop;
  return scan;
}

std::string Shown(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '|' || c == '\r' || c == '\n'; }, '\\');
  return name;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/vz-folder-fuzz-" + std::to_string(::getpid());
    ::mkdir(path.c_str(), 0755);
    return path;
  }();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  if (size == 0) return 0;

  const std::size_t refused = data[0];
  std::size_t at = 1;
  for (int entries = 0; entries < 8 && at < size; ++entries) {
    const bool subfolder = data[at] & 0x80;
    const std::size_t nameLength = std::min<std::size_t>(data[at] & 0x0F, size - at - 1);
    std::string name(reinterpret_cast<const char*>(data + at + 1), nameLength);
    at += 1 + nameLength;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
    name += ".ttf";
    std::size_t length = 0;
    if (at + 2 <= size)
      length = std::min<std::size_t>(std::size_t{data[at]} << 8 | data[at + 1], size - at - 2);
    at += 2;
    const std::string path = folder + "/" + name;
    if (subfolder) {
      ::mkdir(path.c_str(), 0755);
    } else if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
               fd >= 0) {
      if (length > 0 && ::write(fd, data + at, length) < 0) {
        ::close(fd);
        return 0;
      }
      ::close(fd);
    }
    at += length;
  }

  vz::Listing listing;
  Check(listing.Open(folder) == 0, "the folder lists");
  std::vector<std::string> names;
  for (const vz::ListedEntry& entry : listing.entries()) names.push_back(entry.name);
  // Walked, every entry opens through its folder as the file its name names.
  Check(listing.Open(folder, {{"*"}, true}) == 0, "the folder walks");
  for (const vz::ListedEntry& entry : listing.entries()) {
    std::string leaf;
    const int folderFd = listing.FolderOf(entry, &leaf);
    Check(folderFd >= 0, "every entry has its folder");
    struct stat byFolder {};
    struct stat byName {};
    Check(::fstatat(folderFd, leaf.c_str(), &byFolder, AT_SYMLINK_NOFOLLOW) == 0 &&
              ::fstatat(listing.fd(), entry.name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
              byFolder.st_ino == byName.st_ino,
          "an entry's folder holds it");
  }
  listing.Release();

  const Scan sound = RunOnce(folder, 0);
  const std::string firstLine = "Exploration du r\xE9pertoire : " + Shown(folder) + "\r\n";
  Check(sound.report.rfind(firstLine, 0) == 0, "first line");
  std::size_t from = firstLine.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t row = sound.report.find("\r\n" + Shown(names[i]) + "|", from - 2);
    if (row == std::string::npos) {
      Check(sound.result.outcome == vz::ScanResult::Outcome::kStopped,
            "every row of a finished scan");
      break;
    }
    from = row + 3;
  }
  if (sound.result.outcome == vz::ScanResult::Outcome::kStopped) {
    Check(sound.result.code != 0 && !sound.stop.empty(), "a stop has a code and a message");
  } else {
    // No byte of a name or a font adds a row: two first lines, one row per entry.
    const auto lines =
        static_cast<std::size_t>(std::count(sound.report.begin(), sound.report.end(), '\n'));
    Check(
        lines == names.size() + 2 && lines == static_cast<std::size_t>(std::count(
                                                  sound.report.begin(), sound.report.end(), '\r')),
        "one line per entry");
  }
  if (refused == 0 || refused > sound.writes.size()) return 0;

  // A refused write-out stops the scan with its own code, and nothing after
  // it reaches the report: it holds exactly what came before.
  const Scan cut = RunOnce(folder, refused);
  std::size_t before = 0;
  for (std::size_t i = 0; i + 1 < refused; ++i) before += sound.writes[i];
  Check(cut.report == sound.report.substr(0, before), "the report is what came before the refusal");
  if (sound.result.outcome == vz::ScanResult::Outcome::kStopped && refused == sound.writes.size()) {
    // The last write-out may be the close's at the stop, which had its message already.
    Check(cut.result.outcome == vz::ScanResult::Outcome::kStopped &&
              (cut.result.code == sound.result.code || cut.result.code == vz::kIoDiskFull),
          "the stop as it was, or the refusal's");
  } else {
    Check(cut.result.outcome == vz::ScanResult::Outcome::kStopped &&
              cut.result.code == vz::kIoDiskFull && cut.stop == "Disk full.",
          "a refused write-out stops the scan");
  }
  return 0;
}

#ifndef VZ_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  return vz::test::ReplayInputs(argc, argv, LLVMFuzzerTestOneInput);
}
#endif
