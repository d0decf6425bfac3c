// SPDX-License-Identifier: MIT
// The report's own texts: first line, header line, file cells.
#pragma once

#include <string>
#include <string_view>

#include "scan/report/report_file.h"
#include "scan/sfnt/column_titles.h"

namespace vz {

/// The program's own report texts, in code page 1252 ("\xE9" is é, "\xB0" is °).
inline constexpr std::string_view kFirstLinePrefix = "Exploration du r\xE9pertoire : ";
inline constexpr std::string_view kOpenErrorText =
    "Erreur lors de l'ouverture du fichier : Erreur N\xB0";

/// Appends a file or directory name, or the font's vendor identifier, as the
/// report shows it: each "|", carriage return and line feed byte becomes "\",
/// so that no byte of a name or a font breaks a cell or a row.
void AppendNameText(ReportFile& report, std::string_view name);

/// "Exploration du répertoire : ", the directory's text, the line end.
void WriteFirstLine(ReportFile& report, std::string_view directory);
/// The 49 titles, each followed by "|", then the line end.
void WriteHeaderLine(ReportFile& report);

}  // namespace vz
