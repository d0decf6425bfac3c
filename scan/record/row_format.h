// SPDX-License-Identifier: MIT
// A format of the rows besides csv and jsonl, given by a folder above: the
// record writer reads the faces and writes the output, the format turns each
// row into its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/record_columns.h"

namespace vz {

class ByteSource;

/// The bytes of a row's file, for a format that reads more than the columns
/// (NeedsFileBytes), or why there are none.
struct FileBytes {
  /// Reads the file's bytes (kReadBoundPerFile of them at most) while its
  /// rows are given; null when `unreadable` says why it cannot.
  ByteSource* source = nullptr;
  /// The entry's number in the scan: the rows of one file share it.
  std::uint64_t entry = 0;
  /// Why the file cannot be read (it did not open, it is empty, it is
  /// larger than kReadBoundPerFile), or empty.
  std::string unreadable;
};

/// Turns the rows of a scan into the text of an output.
class RowFormat {
 public:
  virtual ~RowFormat() = default;

  /// The options the rows are read with; their columns, in this order, are
  /// those that Row() receives.
  virtual const RecordOptions& ReadOptions() const = 0;
  /// Whether each row comes with a source of its file's bytes, for reads of
  /// its own besides the columns'.
  virtual bool NeedsFileBytes() const = 0;
  /// Appends what comes before the first row, for the folder `directory`.
  virtual void Begin(std::string& out, std::string_view directory,
                     const std::vector<std::string>& columns) = 0;
  /// Appends one row: one face of the file whose bytes `file` holds.
  virtual void Row(std::string& out, const std::vector<Cell>& row, const FileBytes& file) = 0;
  /// Appends what comes after the last row. A long end may call `writeOut`,
  /// which writes out and empties `out`, as often as it needs; when that
  /// fails (false), End stops and returns false.
  virtual bool End(std::string& out, const std::function<bool()>& writeOut) = 0;
};

}  // namespace vz
