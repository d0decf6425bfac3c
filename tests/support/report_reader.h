// SPDX-License-Identifier: MIT
// One font file opened for the report's readers, and a report to append to.
#pragma once

#include <fcntl.h>

#include <string>

#include "scan/base/io_error.h"
#include "scan/report/font_file.h"
#include "scan/report/report_file.h"
#include "scan/walk/output_file.h"
#include "tests/support/temp_dir.h"

namespace vz::test {

/// One font file, open, and a report to append to.
struct Reader {
  explicit Reader(const std::string& fontBytes) {
    const std::string path = dir.Write("f.ttf", fontBytes);
    font.Open(AT_FDCWD, path.c_str());
    output.Open(dir / "r.txt", {});
  }
  std::string Report() {
    report.Flush();
    output.Close();
    return ReadFile(dir / "r.txt");
  }
  TempDir dir;
  PendingIoError io;
  FontFile font{io};
  OutputFile output;
  ReportFile report{io, output};
};

}  // namespace vz::test
