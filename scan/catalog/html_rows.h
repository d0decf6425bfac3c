// SPDX-License-Identifier: MIT
// The catalogue as a format of the scan's rows (--format html): each row,
// read with the names the page needs besides those asked for, becomes a
// face's entry drawn from its file's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scan/catalog/catalog_page.h"
#include "scan/catalog/font_tables.h"
#include "scan/record/row_format.h"

namespace vz {

class HtmlRows : public RowFormat {
 public:
  /// The rows show the columns `asked` adds besides the page's own fields;
  /// every face is drawn with `sample` when it is not empty.
  HtmlRows(const RecordOptions& asked, std::string sample);

  const RecordOptions& ReadOptions() const override { return read_; }
  bool NeedsFileBytes() const override { return true; }
  void Begin(std::string& out, std::string_view directory,
             const std::vector<std::string>& columns) override;
  void Row(std::string& out, const std::vector<Cell>& row, const FileBytes& file) override;
  bool End(std::string& out, const std::function<bool()>& writeOut) override;

 private:
  /// Where the page's fields are in a row; npos for a column the rows lack.
  struct Columns {
    std::size_t family, style, typoFamily, typoStyle, weight, width, version, vendor, path, index,
        sample, error;
  };

  RecordOptions read_;
  std::vector<std::string> shown_;  ///< titles of the further columns asked for
  CatalogPage page_;
  /// The tables of the file whose rows come, that file's entry number.
  FontTables tables_;
  std::uint64_t tablesEntry_ = 0;
  Columns at_{};
  std::vector<std::size_t> shownAt_;
};

}  // namespace vz
