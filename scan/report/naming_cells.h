// SPDX-License-Identifier: MIT
// The four naming cells of a row: family, subfamily, unique identifier, version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/report/font_file.h"
#include "scan/report/report_file.h"
#include "scan/sfnt/name_choice.h"

namespace vz {

/// The string buffer; longer strings are copied in pieces of this size.
inline constexpr std::size_t kStringBufferSize = 8192;

/// Appends the cells of name IDs 1, 2, 3 and 5, or "Name Table Missing !!!!!||||".
/// A wanted name without any record gives "ND|". String bytes are copied as
/// they stand, a carriage return or a line feed becoming "\".
void WriteNamingCells(FontFile& font, std::uint32_t nameOffset, ReportFile& report);

}  // namespace vz
