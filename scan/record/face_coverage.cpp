// SPDX-License-Identifier: MIT
#include "scan/record/face_coverage.h"

#include "scan/base/io_error.h"
#include "scan/record/coverage.h"
#include "scan/sfnt/cmap_table.h"

namespace vz {

CmapValues DecodeCmapValues(std::string_view table, const RecordOptions& options) {
  CmapValues out;
  const CmapCoverage cmap = ReadCmap(table);
  if (!cmap.error.empty()) out.error.Fail(cmap.outside ? kIoReadShort : 0, cmap.error);
  out.matches = cmap.error.empty() && cmap.found && CoversAll(cmap.ranges, options.needed);
  if (options.coverage) {
    out.cells[0].SetInt(static_cast<std::int64_t>(CodePointCount(cmap.ranges)));
    out.cells[1].SetText(ScriptCounts(cmap.ranges));
    out.cells[2].SetText(CoveredLanguages(cmap.ranges));
  }
  return out;
}

}  // namespace vz
