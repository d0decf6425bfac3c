// SPDX-License-Identifier: MIT
// The scan driver under every output: which entries it opens and how many at
// once, and the file cells of the csv and jsonl rows.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scan/record/record_columns.h"
#include "scan/scan.h"
#include "scan/scan_seams.h"
#include "scan/walk/read_ahead.h"
#include "tests/support/descriptors.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

class QuietHost : public ScanHost {
 public:
  bool AskReplace(std::string_view, std::string_view) override { return true; }
  void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ShowStop(std::string_view message) override { stops.emplace_back(message); }
  std::vector<std::string> statuses, stops;
};

constexpr ScanRequest::Output kOutputs[] = {ScanRequest::Output::kReport, ScanRequest::Output::kCsv,
                                            ScanRequest::Output::kJsonl,
                                            ScanRequest::Output::kHtml};

const char* OutputName(ScanRequest::Output output) {
  switch (output) {
    case ScanRequest::Output::kReport:
      return "report";
    case ScanRequest::Output::kCsv:
      return "csv";
    case ScanRequest::Output::kJsonl:
      return "jsonl";
    case ScanRequest::Output::kHtml:
      return "html";
  }
  return "";
}

/// Ends a child process when the test ends, however it ends.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }
};

/// A process blocked in opening `fifo` for writing, as a writer waiting for
/// its reader; it ends as soon as anyone opens the FIFO for reading.
pid_t BlockedWriter(const std::string& fifo) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    std::_Exit(fd >= 0 ? 0 : 1);
  }
  // Wait until it sleeps in its open.
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 2000; ++tries) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S') break;
    ::usleep(1000);
  }
  return pid;
}

/// Opens entries through the system and tells, of each open for reading,
/// which entry it reads: the scan looks at an entry through an O_PATH handle
/// first, then opens "/proc/self/fd/N" of that handle.
struct EntryOpens {
  int Open(int dirFd, const char* name, int flags) {
    const int fd = ::openat(dirFd, name, flags);
    if (fd < 0) return fd;
    if ((flags & O_PATH) != 0) {
      handles[fd] = name;
      return fd;
    }
    const char* slash = std::strrchr(name, '/');
    const auto handle = handles.find(slash != nullptr ? std::atoi(slash + 1) : -1);
    read.push_back(handle != handles.end() ? handle->second : name);
    struct stat st;
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) notRegular.push_back(read.back());
    return fd;
  }
  std::map<int, std::string> handles;   ///< the entry of each handle open
  std::vector<std::string> read;        ///< the entries opened for reading
  std::vector<std::string> notRegular;  ///< those that were not regular files
};

// A link named like a font to a character device, a FIFO or a socket is never
// opened, in any output: its row says "not a regular file" (code 5) without an
// open, and a writer blocked on the FIFO stays blocked.
TEST(ScanDriver, LinksToDevicesFifosAndSocketsAreNeverOpened) {
  TempDir fonts, out, elsewhere;
  fonts.Write("font.ttf", SimpleFont());
  ASSERT_EQ(0, ::symlink("/dev/zero", (fonts / "zero.ttf").c_str()));
  const std::string fifo = elsewhere / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  ASSERT_EQ(0, ::symlink(fifo.c_str(), (fonts / "fifo.ttf").c_str()));
  const std::string socketPath = elsewhere / "socket";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, ::symlink(socketPath.c_str(), (fonts / "socket.ttf").c_str()));
  const pid_t writer = BlockedWriter(fifo);
  ASSERT_GT(writer, 0);
  const ChildGuard guard{writer};

  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    EntryOpens opens;
    ScanSeams seams;
    seams.openEntry = [&](int dirFd, const char* name, int flags) {
      return opens.Open(dirFd, name, flags);
    };
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / OutputName(output);
    request.output = output;
    QuietHost host;
    const ScanResult result = RunScan(request, host, seams);
    EXPECT_EQ(ScanResult::Outcome::kFinished, result.outcome);
    EXPECT_EQ(std::vector<std::string>{"font.ttf"}, opens.read);
    const std::string written = ReadFile(out / OutputName(output));
    const std::string refused = output == ScanRequest::Output::kReport
                                    ? "|Erreur lors de l'ouverture du fichier : Erreur N\xB0"
                                      "5|-1|"
                                    : "Erreur N°5 : File access denied.";
    for (const char* name : {"zero.ttf", "fifo.ttf", "socket.ttf"}) {
      const std::size_t at = written.find(name);
      ASSERT_NE(std::string::npos, at) << name;
      // A row is a line; a face's entry in the page, an element of a few.
      const std::size_t start = written.rfind('\n', at) + 1,
                        end = output == ScanRequest::Output::kHtml ? written.find("</article>", at)
                                                                   : written.find('\n', at);
      EXPECT_NE(std::string::npos, written.substr(start, end - start).find(refused)) << name;
    }
  }
  int status = 0;
  EXPECT_EQ(0, ::waitpid(writer, &status, WNOHANG));  // still waiting for a reader
  ::close(sock);
}

// An entry listed as a regular file and then swapped for a FIFO or for a link
// to a device, before it is opened, is never opened for reading either, in
// any output: its row says "not a regular file" (code 5), and a writer
// blocked on the FIFO stays blocked.
TEST(ScanDriver, AnEntrySwappedForAFifoOrADeviceAfterTheListingIsNeverOpened) {
  TempDir fonts, out, elsewhere;
  const std::string fifo = elsewhere / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  const pid_t writer = BlockedWriter(fifo);
  ASSERT_GT(writer, 0);
  const ChildGuard guard{writer};
  const struct {
    const char* name;
    std::function<int(const std::string&)> swapIn;
  } swaps[] = {
      {"fifo.ttf", [&](const std::string& p) { return ::link(fifo.c_str(), p.c_str()); }},
      {"zero.ttf", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()); }},
  };
  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    for (const char* name : {"a.ttf", "fifo.ttf", "zero.ttf", "z.ttf"}) {
      ::unlink((fonts / name).c_str());
      fonts.Write(name, SimpleFont());
    }
    EntryOpens opens;
    std::set<std::string> swapped;
    ScanSeams seams;
    seams.openEntry = [&](int dirFd, const char* name, int flags) {
      for (const auto& swap : swaps) {
        if (std::strcmp(name, swap.name) != 0 || !swapped.insert(name).second) continue;
        EXPECT_EQ(0, ::unlink((fonts / name).c_str()));
        EXPECT_EQ(0, swap.swapIn(fonts / name));
      }
      return opens.Open(dirFd, name, flags);
    };
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / OutputName(output);
    request.output = output;
    QuietHost host;
    EXPECT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host, seams).outcome);
    EXPECT_EQ(2u, swapped.size());
    EXPECT_EQ(std::vector<std::string>{}, opens.notRegular);
    std::sort(opens.read.begin(), opens.read.end());
    EXPECT_EQ((std::vector<std::string>{"a.ttf", "z.ttf"}), opens.read);
    const std::string written = ReadFile(out / OutputName(output));
    const std::string refused = output == ScanRequest::Output::kReport
                                    ? "|Erreur lors de l'ouverture du fichier : Erreur N\xB0"
                                      "5|-1|"
                                    : "Erreur N°5 : File access denied.";
    for (const auto& swap : swaps) {
      const std::size_t at = written.find(swap.name);
      ASSERT_NE(std::string::npos, at) << swap.name;
      const std::size_t start = written.rfind('\n', at) + 1,
                        end = output == ScanRequest::Output::kHtml ? written.find("</article>", at)
                                                                   : written.find('\n', at);
      EXPECT_NE(std::string::npos, written.substr(start, end - start).find(refused)) << swap.name;
    }
  }
  int status = 0;
  EXPECT_EQ(0, ::waitpid(writer, &status, WNOHANG));  // still waiting for a reader
}

// csv and jsonl keep a file name's valid UTF-8 and give back its other bytes:
// "\xHH" for a byte outside UTF-8, "\\" for a backslash.
TEST(ScanDriver, RecordFileCellsGiveTheNameBack) {
  TempDir fonts, out;
  ::mkdir((fonts / "d\xE9j\xC3\xA0").c_str(), 0755);
  fonts.Write("d\xE9j\xC3\xA0/a\\x41\xFF.ttf", SimpleFont());
  const struct {
    ScanRequest::Output output;
    const char* name;
    const char* path;
  } cases[] = {
      {ScanRequest::Output::kCsv, "a\\\\x41\\xFF.ttf", "d\\xE9j\xC3\xA0/a\\\\x41\\xFF.ttf"},
      {ScanRequest::Output::kJsonl, "\"a\\\\\\\\x41\\\\xFF.ttf\"",
       "\"d\\\\xE9j\xC3\xA0/a\\\\\\\\x41\\\\xFF.ttf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(OutputName(c.output));
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / "rows";
    request.output = c.output;
    request.listing.recursive = true;
    QuietHost host;
    ASSERT_EQ(ScanResult::Outcome::kFinished, RunScan(request, host).outcome);
    const std::string rows = ReadFile(out / "rows");
    EXPECT_NE(std::string::npos, rows.find(c.name)) << rows;
    EXPECT_NE(std::string::npos, rows.find(c.path)) << rows;
  }
}

/// Fonts in the folder, in subfolders two deep and a collection, and entries
/// that are not fonts or not files, listed through every subfolder.
struct MixedFolder {
  MixedFolder() {
    for (const char* sub : {"a", "a/b", "c", "c/d"}) ::mkdir((fonts / sub).c_str(), 0755);
    const char* folders[] = {"", "a/", "a/b/", "c/", "c/d/"};
    for (int i = 0; i < 60; ++i) {
      const std::string name = std::string(folders[i % 5]) + "f" + std::to_string(i) + ".ttf";
      fonts.Write(name, SimpleFont("Family " + std::to_string(i)));
      fontNames.push_back(name.substr(name.rfind('/') + 1));
    }
    SfntBuilder member;
    member.AddTable("OS/2", Os2Table()).AddTable("name", NameTable({}));
    fonts.Write("a/b/pair.ttf", Collection({member, member}));
    fontNames.push_back("pair.ttf");
    ::mkdir((fonts / "c/folder.ttf").c_str(), 0755);
    EXPECT_EQ(0, ::symlink("/dev/zero", (fonts / "a/zero.ttf").c_str()));
    EXPECT_EQ(0, ::symlink("none", (fonts / "broken.ttf").c_str()));
  }
  /// Drops the fonts' pages from the page cache where the system lets it, so
  /// that the scan finds them cold and hints them.
  void Cool() const {
    for (const auto& e : std::filesystem::recursive_directory_iterator(fonts.path())) {
      if (!e.is_regular_file()) continue;
      const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ::fdatasync(fd);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
  ScanRequest Request(ScanRequest::Output output, const std::string& to) const {
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = to;
    request.output = output;
    request.listing.recursive = true;
    request.record.tables =
        kHeadFields | kHheaFields | kMaxpFields | kOs2Fields | kPostFields | kVheaFields;
    return request;
  }

  TempDir fonts;
  std::vector<std::string> fontNames;  ///< the leaf names of the regular files
};

// Opened ahead, at most a bounded number of entries are open at once: the
// report, the listed folder, the folder of the entry read and the one of the
// entries ahead, and the entries from the one read to the depth after it.
// Each file is opened once, in the order of the listing.
TEST(ScanDriver, DescriptorsOpenAtOnceStayWithinTheirBound) {
  MixedFolder folder;
  TempDir out;
  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    EntryOpens opens;
    std::size_t most = 0;
    ScanSeams seams;
    seams.openEntry = [&](int dirFd, const char* name, int flags) {
      most = std::max(most, OpenDescriptors());
      return opens.Open(dirFd, name, flags);
    };
    folder.Cool();
    const std::size_t before = OpenDescriptors();
    QuietHost host;
    ASSERT_EQ(ScanResult::Outcome::kFinished,
              RunScan(folder.Request(output, out / "rows"), host, seams).outcome);
    EXPECT_EQ(before, OpenDescriptors());
    // While an entry is opened for reading, the handle it was looked at through too.
    EXPECT_LE(most, before + 4 + ReadAhead::kMaxDepth + 2);
    std::vector<std::string> once = opens.read;
    std::sort(once.begin(), once.end());
    std::vector<std::string> files = folder.fontNames;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, once);
  }
}

// A scan under an open-file limit of 16 writes the same bytes as one without.
TEST(ScanDriver, ALowOpenFileLimitGivesTheSameOutput) {
  MixedFolder folder;
  TempDir out;
  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    QuietHost host;
    ASSERT_EQ(ScanResult::Outcome::kFinished,
              RunScan(folder.Request(output, out / "free"), host).outcome);
    folder.Cool();
    ASSERT_EQ(0, UnderLowLimit([&] {
                QuietHost childHost;
                const ScanResult result = RunScan(folder.Request(output, out / "low"), childHost);
                return result.outcome == ScanResult::Outcome::kFinished ? 0 : 1;
              }));
    EXPECT_EQ(ReadFile(out / "free"), ReadFile(out / "low"));
  }
}

// An entry opened ahead of its turn, then renamed over or removed, is read
// as it is at its turn: the same rows as when the change comes before any
// open.
TEST(ScanDriver, AnEntryChangedAfterItsOpenAheadIsReadAsItIsAtItsTurn) {
  TempDir fonts, spare, out;
  const timespec when[2] = {{1000000000, 0}, {1000000000, 0}};
  const auto reset = [&] {
    for (const char* name : {"a.ttf", "b.ttf", "c.ttf", "d.ttf", "e.ttf"}) {
      ::utimensat(AT_FDCWD, fonts.Write(name, SimpleFont(name)).c_str(), when, 0);
    }
    ::utimensat(AT_FDCWD, spare.Write("new.ttf", SimpleFont("Renamed over")).c_str(), when, 0);
  };
  const auto change = [&] {
    ::rename((spare / "new.ttf").c_str(), (fonts / "c.ttf").c_str());
    ::unlink((fonts / "d.ttf").c_str());
  };
  for (ScanRequest::Output output : kOutputs) {
    SCOPED_TRACE(OutputName(output));
    std::string rows[2];
    // First the change before the first open, then after that of d.ttf,
    // which comes after c.ttf's and before their turns.
    for (const char* after : {"", "d.ttf"}) {
      reset();
      bool changed = false;
      ScanSeams seams;
      seams.openEntry = [&](int dirFd, const char* name, int flags) {
        if (!changed && *after == '\0') change(), changed = true;
        const int fd = ::openat(dirFd, name, flags);
        if (!changed && std::strcmp(name, after) == 0) change(), changed = true;
        return fd;
      };
      ScanRequest request;
      request.directory = fonts.path();
      request.reportName = out / "rows";
      request.output = output;
      QuietHost host;
      RunScan(request, host, seams);
      EXPECT_TRUE(changed);
      rows[*after == '\0' ? 0 : 1] = ReadFile(out / "rows");
    }
    // The report copies the naming strings' bytes as they are.
    const std::string renamed =
        output == ScanRequest::Output::kReport ? Utf16Be("Renamed over") : "Renamed over";
    EXPECT_NE(std::string::npos, rows[0].find(renamed));
    EXPECT_EQ(rows[0], rows[1]);
  }
}

// An output that cannot be opened stops every format with code 103, its
// reason naming the output: csv and jsonl at once, the report (as its
// design has it) at its first I/O check, after the first row or at the end.
TEST(ScanDriver, AnOutputThatCannotBeOpenedStopsWith103InEveryFormat) {
  TempDir fonts, out, empty;
  fonts.Write("a.ttf", SimpleFont());
  const std::string readOnly = out.Write("ro.txt", "keep");
  ::chmod(readOnly.c_str(), 0444);
  const int closed = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::close(closed);
  const struct {
    const char* what;
    std::string name;  ///< empty: the descriptor `closed` as the output
    int err;
  } faults[] = {
      {"missing folder", out / "missing/r.txt", ENOENT},
      {"directory", out.path(), EISDIR},
      {"read-only file", readOnly, EACCES},
      {"closed descriptor", "", EBADF},
  };
  for (const auto& fault : faults) {
    for (ScanRequest::Output output : kOutputs) {
      for (const std::string& folder : {fonts.path(), empty.path()}) {
        SCOPED_TRACE(std::string(fault.what) + ", " + OutputName(output) + ", " + folder);
        ScanRequest request;
        request.directory = folder;
        request.output = output;
        request.reportName = fault.name;
        if (fault.name.empty()) request.reportFd = closed;
        QuietHost host;
        const ScanResult result = RunScan(request, host);
        EXPECT_EQ(ScanResult::Outcome::kStopped, result.outcome);
        EXPECT_EQ(103, result.code);
        EXPECT_EQ(std::vector<std::string>{"Début de l'exploration."}, host.statuses);
        EXPECT_EQ(std::vector<std::string>{"I/O error 103."}, host.stops);
        const bool firstRow = output == ScanRequest::Output::kReport && folder == fonts.path();
        EXPECT_EQ(firstRow ? "a.ttf" : "", result.entry);
        EXPECT_EQ("rapport « " + (fault.name.empty() ? "sortie standard" : fault.name) +
                      " » non créé : " + std::strerror(fault.err),
                  result.reason);
      }
    }
  }
  EXPECT_EQ("keep", ReadFile(readOnly));
}

// A collection of 1,000 members that all name one face, whose naming table
// holds 270 strings of 60,000 bytes (66 KB on disk): the face's names are
// written once, and each other member gets a short row that names member 0,
// where a copy of its row per member would write 8 GB.
TEST(ScanDriver, TheRowsOfACollectionStayInProportionToTheFile) {
  constexpr std::uint16_t kStrings = 270;
  std::string name;  // every record names the one string
  for (const int v : {0, int{kStrings}, 6 + 12 * kStrings})
    PutU16(name, static_cast<std::uint16_t>(v));
  for (int i = 0; i < kStrings; ++i) {
    for (const int v : {3, 1, 1033, 256 + i, 60000, 0}) PutU16(name, static_cast<std::uint16_t>(v));
  }
  name += Utf16Be(std::string(30000, 'A'));
  TempDir fonts, out;
  fonts.Write("one.ttc", SharedCollection({SfntBuilder().AddTable("name", name)},
                                          std::vector<std::size_t>(1000, 0)));
  ASSERT_LT(ReadFile(fonts / "one.ttc").size(), 70000u);
  for (ScanRequest::Output output : kOutputs) {
    if (output == ScanRequest::Output::kReport) continue;  // it reads no member
    SCOPED_TRACE(OutputName(output));
    std::size_t written = 0;
    ScanSeams seams;
    seams.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      written += size;
      if (written > (std::size_t{64} << 20)) {
        errno = ENOSPC;
        return -1;
      }
      return ::write(fd, data, size);
    };
    ScanRequest request;
    request.directory = fonts.path();
    request.reportName = out / OutputName(output);
    request.output = output;
    request.record.names.all = true;
    QuietHost host;
    const ScanResult result = RunScan(request, host, seams);
    ASSERT_EQ(ScanResult::Outcome::kFinished, result.outcome);
    EXPECT_EQ(1000u, result.rows);
    EXPECT_EQ(0u, result.errorRows);
    // One row of the names (8.1 MB), and 999 rows of a few kilobytes at most.
    EXPECT_LT(written, std::size_t{12} << 20);
    const std::string rows = ReadFile(out / OutputName(output));
    std::size_t shortRows = 0;
    for (std::size_t at = 0;
         (at = rows.find("même fonte que le membre 0", at)) != std::string::npos; at += 10)
      ++shortRows;
    EXPECT_GE(shortRows, 999u);
  }
}

}  // namespace
}  // namespace vz
