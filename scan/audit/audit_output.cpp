// SPDX-License-Identifier: MIT
#include "scan/audit/audit_output.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <tuple>
#include <vector>

#include "scan/audit/collection_checks.h"
#include "scan/audit/face_checks.h"
#include "scan/audit/family_checks.h"
#include "scan/audit/finding_text.h"
#include "scan/record/row_text.h"

namespace vz {
namespace {

/// The text is written out once it holds about this many bytes.
constexpr std::size_t kFlushAt = 64 * 1024;

/// "1 fonte", "2 fontes": the count and the word, singular up to 1.
std::string Count(std::size_t n, std::string_view word) {
  // French keeps the singular for zero: "0 fonte", "1 fonte", "2 fontes".
  return std::to_string(n) + ' ' + std::string(word) + (n > 1 ? "s" : "");
}

/// The order of the output: families by name (the faces without one last),
/// then each family's faces by path and member.
std::vector<std::uint32_t> OutputOrder(const AuditCollection& c) {
  // Face indices are sorted, not the faces, so the numbers stay valid for AuditCollection::face.
  std::vector<std::uint32_t> order(c.faces().size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&c](std::uint32_t a, std::uint32_t b) {
    const AuditFace& fa = c.face(a);
    const AuditFace& fb = c.face(b);
    const std::string_view familyA = c.Family(fa), familyB = c.Family(fb);
    // The leading empty() puts false before true, which moves the nameless faces to the end; an
    // empty name alone would sort first. A lone font's member -1 comes before member 0, and full
    // ties keep the scan's order.
    return std::make_tuple(familyA.empty(), familyA, c.Path(fa.file), fa.member) <
           std::make_tuple(familyB.empty(), familyB, c.Path(fb.file), fb.member);
  });
  return order;
}

// Writes one audit. Run sorts the faces, passes each family to the checks, and the checks hand
// their findings to `sink_`, which counts them and gathers them in `found_`; WriteGroup then turns
// these into text or JSON lines and empties the list. The summary comes last, as it needs the
// final counts. The object keeps references to its arguments, which must outlive it.
class AuditWriterCore {
 public:
  AuditWriterCore(const AuditCollection& collection, const AuditOptions& options, std::string& out,
                  const std::function<bool()>& writeOut, AuditTally* tally)
      : c_(collection), options_(options), out_(out), writeOut_(writeOut), tally_(tally) {
    // Captures `this`, so the object must not be copied or moved. Findings are counted as they
    // arrive, before they are written.
    sink_ = [this](Finding&& finding) {
      ++tally_->byCheck[static_cast<std::size_t>(finding.check)];
      // Relies on the order of Level's values: a finding at or above `failOn` marks the audit as
      // failed, and nothing resets the mark during the run.
      if (InfoOf(finding.check).level >= options_.failOn) tally_->failed = true;
      found_.push_back(std::move(finding));
    };
  }

  bool Run() {
    const std::vector<std::uint32_t> order = OutputOrder(c_);
    const std::vector<std::uint32_t> first = FirstCopies(c_, order);
    std::vector<std::uint32_t> distinct;
    // Sorting has put equal families side by side, so each pass takes one run [start, end):
    // families A, A, B and none give [0, 2), [2, 3) and [3, 4).
    for (std::size_t start = 0; start < order.size();) {
      const std::string_view family = c_.Family(c_.face(order[start]));
      std::size_t end = start + 1;
      while (end < order.size() && c_.Family(c_.face(order[end])) == family) ++end;
      distinct.clear();
      // A face that is its own first copy stands for its duplicates. The family checks get only
      // these, while the face checks below go through each copy.
      for (std::size_t r = start; r < end; ++r)
        if (first[order[r]] == order[r]) distinct.push_back(order[r]);
      // The nameless faces share no family: they are neither counted as one nor compared with each
      // other, but each is still checked alone.
      if (!family.empty()) {
        ++families_;
        CheckFamily(c_, distinct, options_.checks, sink_);
      }
      for (std::size_t r = start; r < end; ++r) CheckFace(c_, order[r], options_.checks, sink_);
      // The heading counts the copies too, so it can exceed the number of faces the family checks
      // compared.
      const std::string count = Count(end - start, "fonte");
      if (!WriteGroup(family.empty() ? "Sans nom de famille : " + count
                                     : "Famille " + std::string(family) + " : " + count)) {
        return false;
      }
      start = end;
    }
    // WriteGroup has emptied `found_`, so what gathers now belongs to the collection heading
    // alone.
    CheckCollection(c_, order, options_.checks, sink_);
    if (!WriteGroup("Collection : " + Count(c_.faces().size(), "fonte") + ", " +
                    Count(c_.fileCount(), "fichier"))) {
      return false;
    }
    // The summary is left in `out_` without a call to `writeOut_`; handing on the remaining text
    // is up to the caller.
    if (options_.jsonl) {
      JsonSummary();
    } else {
      TextSummary();
    }
    return true;
  }

 private:
  /// Writes the findings gathered, under their heading in the text.
  bool WriteGroup(const std::string& heading) {
    // A group without findings gets no heading and no blank line.
    if (found_.empty()) return true;
    if (!options_.jsonl) {
      AppendPlainText(out_, heading);
      out_ += '\n';
    }
    for (const Finding& finding : found_) {
      if (options_.jsonl) {
        AppendFindingJson(out_, c_, finding);
      } else {
        AppendFindingText(out_, c_, finding);
      }
    }
    if (!options_.jsonl) out_ += '\n';
    found_.clear();
    // Below the threshold the text waits in `out_` and the result is true. The size is tested only
    // between groups, so one large group may go well past 64 KiB before it is handed on.
    return out_.size() < kFlushAt || writeOut_();
  }

  std::size_t AtLevel(Level level) const {
    std::size_t n = 0;
    // Levels are not tallied on their own: they are summed from the counts per check, so both
    // always agree.
    for (const CheckInfo& info : Checks())
      if (info.level == level) n += tally_->byCheck[static_cast<std::size_t>(info.id)];
    return n;
  }

  void TextSummary() {
    std::size_t total = 0;
    for (const std::size_t n : tally_->byCheck) total += n;
    out_ += "Constats : " + std::to_string(total) + " (erreur " +
            std::to_string(AtLevel(Level::kError)) + ", avertissement " +
            std::to_string(AtLevel(Level::kWarning)) + ", info " +
            std::to_string(AtLevel(Level::kInfo)) + ") ; " + Count(c_.faces().size(), "fonte") +
            ", " + Count(c_.fileCount(), "fichier") + ", " + Count(families_, "famille") + '\n';
    for (const CheckInfo& info : Checks()) {
      // A check that was not asked for has no line, which sets it apart from one that found
      // nothing and shows 0.
      if (!options_.checks.Has(info.id)) continue;
      out_ += "  " + std::string(info.name) + " (" + std::string(LevelName(info.level)) +
              ") : " + std::to_string(tally_->byCheck[static_cast<std::size_t>(info.id)]) + '\n';
    }
    const EmbeddingCounts e = CountEmbedding(c_);
    out_ += "Droits d'incorporation (fsType) :\n";
    for (const auto& [name, n] : EmbeddingRows(e, false))
      out_ += "  " + std::string(name) + " : " + std::to_string(n) + '\n';
  }

  void JsonSummary() {
    out_ += "{\"summary\":{\"faces\":" + std::to_string(c_.faces().size()) +
            ",\"files\":" + std::to_string(c_.fileCount()) +
            ",\"families\":" + std::to_string(families_) + ",\"findings\":{";
    bool firstItem = true;
    for (const CheckInfo& info : Checks()) {
      if (!options_.checks.Has(info.id)) continue;
      // The comma goes before each item but the first, so an empty list still gives valid JSON;
      // the flag is set again for each object.
      if (!firstItem) out_ += ',';
      firstItem = false;
      AppendJsonString(out_, info.name);
      out_ += ':' + std::to_string(tally_->byCheck[static_cast<std::size_t>(info.id)]);
    }
    out_ += "},\"levels\":{";
    firstItem = true;
    for (const Level level : {Level::kError, Level::kWarning, Level::kInfo}) {
      if (!firstItem) out_ += ',';
      firstItem = false;
      AppendJsonString(out_, LevelName(level));
      out_ += ':' + std::to_string(AtLevel(level));
    }
    out_ += "},\"embedding\":{";
    firstItem = true;
    for (const auto& [name, n] : EmbeddingRows(CountEmbedding(c_), true)) {
      if (!firstItem) out_ += ',';
      firstItem = false;
      AppendJsonString(out_, name);
      out_ += ':' + std::to_string(n);
    }
    // Closes the embedding counts, the summary and the outer object; the whole summary is one
    // line, as JSON Lines needs.
    out_ += "}}}\n";
  }

  // One table for both outputs keeps their rows in the same order. The names are literals, so the
  // views stay valid after the return.
  static std::vector<std::pair<std::string_view, std::size_t>> EmbeddingRows(
      const EmbeddingCounts& e, bool json) {
    return {{json ? "installable" : "installable", e.installable},
            {json ? "restricted" : "licence restreinte", e.restricted},
            {json ? "preview_print" : "aperçu et impression", e.previewPrint},
            {json ? "editable" : "modifiable", e.editable},
            {json ? "no_subsetting" : "sans sous-ensemble", e.noSubsetting},
            {json ? "bitmap_only" : "bitmap seulement", e.bitmapOnly},
            {json ? "unknown" : "sans fsType", e.unknown}};
  }

  const AuditCollection& c_;
  const AuditOptions& options_;
  std::string& out_;
  const std::function<bool()>& writeOut_;
  AuditTally* tally_;
  FindingSink sink_;
  std::vector<Finding> found_;
  std::size_t families_ = 0;
};

}  // namespace

EmbeddingCounts CountEmbedding(const AuditCollection& collection) {
  EmbeddingCounts e;
  for (const AuditFace& face : collection.faces()) {
    // A face without the value is counted as unknown and nowhere else; a stored 0 would instead
    // mean installable.
    if (!face.Has(AuditField::kFsType)) {
      ++e.unknown;
      continue;
    }
    const std::int32_t type = face.Value(AuditField::kFsType);
    // The bits are tested one by one, so a face can count in several rows and the rows may add up
    // to more than the faces: 0x0104 counts as preview and print and as no subsetting, 0x0100 as
    // installable and no subsetting.
    if ((type & 0x000E) == 0) ++e.installable;
    if ((type & 0x0002) != 0) ++e.restricted;
    if ((type & 0x0004) != 0) ++e.previewPrint;
    if ((type & 0x0008) != 0) ++e.editable;
    if ((type & 0x0100) != 0) ++e.noSubsetting;
    if ((type & 0x0200) != 0) ++e.bitmapOnly;
  }
  return e;
}

bool WriteAudit(const AuditCollection& collection, const AuditOptions& options, std::string& out,
                const std::function<bool()>& writeOut, AuditTally* tally) {
  *tally = {};
  // The writer lives only for this call, within the life of the references it holds. False means
  // that `writeOut` failed and the output is incomplete.
  return AuditWriterCore(collection, options, out, writeOut, tally).Run();
}

}  // namespace vz
