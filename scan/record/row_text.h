// SPDX-License-Identifier: MIT
// Rows of decoded records as csv (RFC 4180) and as JSON Lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/record/record_columns.h"

namespace vz {

/// Appends one csv field: quoted (inner quotes doubled) when it holds a
/// comma, a quote, a carriage return or a line feed.
void AppendCsvField(std::string& out, std::string_view text);

/// Appends a csv line of these titles, comma-separated, ended by a line feed.
void AppendCsvHeader(std::string& out, const std::vector<std::string>& titles);

/// Appends a csv line of these cells: null empty, bit ranges as "0x" and 8
/// uppercase hex digits, 16.16 values in decimal, text (and JSON) quoted when needed.
void AppendCsvRow(std::string& out, const std::vector<Cell>& cells);

/// A cell's text as a csv field holds it, before any quoting: empty for null.
std::string CellText(const Cell& cell);

/// Appends a JSON string, quotes included; `text` is UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends `text` with ";" and "\" written "\;" and "\\", for a list whose
/// items are separated by ";".
void AppendListEscaped(std::string& out, std::string_view text);

/// A JSON array of these strings: ["de","en"].
std::string JsonStrings(const std::vector<std::string>& items);

/// These items separated by spaces: "de en".
std::string SpaceSeparated(const std::vector<std::string>& items);

/// Sets a list cell: a JSON array of the items when `typed`, else their text
/// separated by spaces.
void SetList(Cell& cell, const std::vector<std::string>& items, bool typed);

/// Appends one JSON object, the cells under these keys, and a line feed; a
/// JSON cell's value is written as it is.
void AppendJsonRow(std::string& out, const std::vector<std::string>& keys,
                   const std::vector<Cell>& cells);

/// A signed 16.16 value as its exact decimal ("1.5", "-12.0", "0.0000152587890625").
std::string FixedText(std::int32_t value);

}  // namespace vz
