// SPDX-License-Identifier: MIT
// The 42 OS/2 cells of a row, written from the table of the OS/2 fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/report/font_file.h"
#include "scan/report/report_file.h"
#include "scan/sfnt/be_field.h"
#include "scan/sfnt/os2_layout.h"

namespace vz {

/// Appends the 42 OS/2 cells, or "OS/2 Table Missing !!!!!" with no bar.
/// Runs the I/O check after every cell (and after the marker); returns false
/// as soon as one finds a pending error, which the caller turns into the stop.
[[nodiscard]] bool WriteOS2Cells(FontFile& font, std::uint32_t os2Offset, ReportFile& report,
                                 const PendingIoError& io);

}  // namespace vz
