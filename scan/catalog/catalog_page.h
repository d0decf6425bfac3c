// SPDX-License-Identifier: MIT
// The catalogue page: one self-contained HTML file for a whole collection,
// an entry per face with its sample drawn from its own outlines, its
// metrics over it and its record beside it; the page's style and script
// sort, filter and group the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

/// What the page shows of a face beside its drawing: the values of its
/// record row, as the csv gives them.
struct CatalogFace {
  std::string path;    ///< "Chemin"
  std::string index;   ///< "Index": the member's number, empty outside a collection
  std::string family;  ///< the typographic family (name ID 16), else the family (ID 1)
  std::string style;   ///< the typographic subfamily (ID 17), else the subfamily (ID 2)
  std::optional<std::int64_t> weight;  ///< usWeightClass
  std::optional<std::int64_t> width;   ///< usWidthClass
  std::string version;                 ///< name ID 5
  std::string vendor;                  ///< achVendID
  /// The face's own sample string (name ID 19), or empty.
  std::string sampleText;
  /// The further columns asked for (--tables, --names, --coverage): title, text.
  std::vector<std::pair<std::string, std::string>> more;
  /// The row's "Erreur", or empty.
  std::string error;
};

class FontTables;

/// Where a face's drawing comes from: the bytes of its whole file, or the
/// tables of its file read as they are needed (bounded like every read of a
/// font), and its member's number; or why there are none.
struct FaceBytes {
  std::string_view bytes;
  unsigned index = 0;
  /// Why the file's bytes could not be had (too large, a read error...),
  /// or empty.
  std::string unreadable;
  /// When set, the face is read from these tables rather than from `bytes`;
  /// a read that fails there is the face's reason.
  FontTables* tables = nullptr;
};

/// Writes the page a piece at a time: its head, each face's entry, its end.
class CatalogPage {
 public:
  /// The faces are drawn with `sample` when it is not empty.
  explicit CatalogPage(std::string sample = {}) : sample_(std::move(sample)) {}

  /// The page up to its first entry, for the folder `directory` (its text as
  /// the rows' paths start from it).
  void AppendHead(std::string& out, std::string_view directory) const;
  /// The entry of one face.
  void AppendFace(std::string& out, const CatalogFace& face, const FaceBytes& source);
  /// The page after its last entry.
  void AppendTail(std::string& out) const;

  /// Named instances drawn per face at most; the others are counted.
  static constexpr std::size_t kMostInstances = 64;

 private:
  std::string sample_;
  std::size_t faces_ = 0;
};

}  // namespace vz
