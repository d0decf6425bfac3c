// SPDX-License-Identifier: MIT
#include "scan/audit/face_checks.h"

#include <string>
#include <vector>

#include "scan/audit/finding_values.h"

namespace vz {
namespace {

using F = AuditField;

// fsSelection bits.
constexpr std::int32_t kItalic = 1 << 0, kBold = 1 << 5, kRegular = 1 << 6;
// Bits 7, 8 and 9 of fsSelection, which the OS/2 table defines from version 4 on.
constexpr std::int32_t kSinceVersion4 = 0x0380;  // USE_TYPO_METRICS, WWS, OBLIQUE
// macStyle bits.
constexpr std::int32_t kMacBold = 1 << 0, kMacItalic = 1 << 1;
// fsType bits.
constexpr std::int32_t kRestricted = 0x0002, kUsageBits = 0x000E, kReservedFsType = 0xFCF1;

struct WeightWord {
  std::string_view word;
  int weight;
};
// Longest first, so that at one place "extralight" wins over "light".
constexpr WeightWord kWeightWords[] = {
    {"extrablack", 950}, {"ultrablack", 950}, {"extralight", 200}, {"ultralight", 200},
    {"semilight", 350},  {"demilight", 350},  {"extrabold", 800},  {"ultrabold", 800},
    {"semibold", 600},   {"demibold", 600},   {"hairline", 100},   {"medium", 500},
    {"black", 900},      {"heavy", 900},      {"light", 300},      {"thin", 100},
    {"bold", 700},
};

// Changes only A to Z, whatever the locale, so the bytes of accented UTF-8 letters pass through
// unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

/// The words of a style name, ASCII-lowercased, split at spaces, hyphens and underscores.
std::vector<std::string> StyleWords(std::string_view style) {
  // The list starts with one empty word, so back() is valid throughout. A separator opens a new
  // word only if the current one has letters, which makes runs of separators count once; a last
  // empty word is removed. "Semi-Bold  Italic" gives semi, bold, italic.
  std::vector<std::string> words(1);
  for (const char c : style) {
    if (c == ' ' || c == '-' || c == '_') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back().push_back(AsciiLower(c));
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// Compares whole words, so "semibold" does not count as "bold".
bool HasWord(const std::vector<std::string>& words, std::string_view word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

std::string Quoted(std::string_view text) { return "« " + std::string(text) + " »"; }

std::string Bit(std::int32_t value, std::int32_t bit) { return (value & bit) != 0 ? "1" : "0"; }

/// The bit numbers set in `bits`, joined: "0, 4".
std::string BitNumbers(std::int32_t bits) {
  std::string out;
  // Looks at the low 16 bits only, the width of fsType and fsSelection: 0x0380 gives "7, 8, 9".
  for (int i = 0; i < 16; ++i) {
    if ((bits >> i & 1) == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(i);
  }
  return out;
}

// Runs the face checks on one face. Each check is a method that returns early when it is not
// selected or a field it needs is absent, and gives at most one finding to the sink. A face with
// few readable tables therefore passes through the checks it has no data for without a finding.
class FaceChecker {
 public:
  FaceChecker(const AuditCollection& collection, std::uint32_t index, const CheckSet& checks,
              const FindingSink& sink)
      : c_(collection),
        index_(index),
        face_(collection.face(index)),
        checks_(checks),
        sink_(sink) {}

  // Follows the order of the face checks in CheckId, which is the order of the output; a new check
  // belongs at the same place in both.
  void Run() {
    Read();
    Clipped();
    WeightRange();
    WeightStyleName();
    SelectionMacStyle();
    SelectionStyleName();
    SelectionRegular();
    ItalicAngle();
    FsTypeBits();
    SelectionOldOs2();
    FixedPitchPanose();
    PostScriptName();
    Restricted();
  }

 private:
  bool Has(F f) const { return face_.Has(f); }
  // Call it only after Has has confirmed the field; the checks below all keep to this.
  std::int32_t V(F f) const { return face_.Value(f); }
  bool Wants(CheckId id) const { return checks_.Has(id); }
  /// Gives a finding with these fields of the face.
  void Give(CheckId id, std::string detail, std::initializer_list<F> fields) {
    // Serves the checks whose fields all come from the face. Those that report something else,
    // such as a name or an expected weight, build their finding themselves.
    Finding finding = FaceFinding(c_, index_, id, std::move(detail));
    for (const F f : fields) AddFaceField(finding, face_, f);
    sink_(std::move(finding));
  }

  void Read() {
    // An error does not stop the other checks: they still run on whatever fields the face has.
    if (!Wants(CheckId::kRead) || face_.error == StringPool::kNone) return;
    Finding finding =
        FaceFinding(c_, index_, CheckId::kRead, std::string(c_.strings().Text(face_.error)));
    finding.fields.push_back(
        {"Erreur", {FindingValue::Text(std::string(c_.strings().Text(face_.error)))}});
    sink_(std::move(finding));
  }

  void Clipped() {
    if (!Wants(CheckId::kClippedGlyphs)) return;
    std::string detail;
    std::vector<F> fields;
    if (Has(F::kWinAscent) && Has(F::kYMax) && V(F::kWinAscent) < V(F::kYMax)) {
      detail = "usWinAscent " + std::to_string(V(F::kWinAscent)) + " < head.yMax " +
               std::to_string(V(F::kYMax));
      fields = {F::kWinAscent, F::kYMax};
    }
    // Negated in 64 bits, because the negative of the smallest 32-bit value would overflow. With
    // yMin -300 the descent must reach 300, so a usWinDescent of 250 is reported.
    if (Has(F::kWinDescent) && Has(F::kYMin) && V(F::kWinDescent) < -std::int64_t{V(F::kYMin)}) {
      if (!detail.empty()) detail += ", ";
      detail += "usWinDescent " + std::to_string(V(F::kWinDescent)) + " < -head.yMin " +
                std::to_string(-std::int64_t{V(F::kYMin)});
      // Each side adds its own fields, so the finding carries only the pairs that its detail
      // names.
      fields.insert(fields.end(), {F::kWinDescent, F::kYMin});
    }
    if (detail.empty()) return;
    Finding finding = FaceFinding(c_, index_, CheckId::kClippedGlyphs, detail);
    for (const F f : fields) AddFaceField(finding, face_, f);
    sink_(std::move(finding));
  }

  void WeightRange() {
    if (!Wants(CheckId::kWeightRange) || !Has(F::kWeightClass)) return;
    const std::int32_t weight = V(F::kWeightClass);
    if (weight >= 1 && weight <= 1000) return;
    Give(CheckId::kWeightRange, "usWeightClass " + std::to_string(weight) + " hors de 1 à 1000",
         {F::kWeightClass});
  }

  void WeightStyleName() {
    if (!Wants(CheckId::kWeightStyleName) || !Has(F::kWeightClass)) return;
    const std::string_view style = c_.Style(face_);
    // 0 means the style names no known weight, as with "Italic", and then there is nothing to
    // compare. Otherwise the match must be exact: "SemiBold" asks for 600, so a usWeightClass of
    // 700 is reported.
    const int expected = StyleNameWeight(style);
    if (expected == 0 || expected == V(F::kWeightClass)) return;
    Finding finding =
        FaceFinding(c_, index_, CheckId::kWeightStyleName,
                    "usWeightClass " + std::to_string(V(F::kWeightClass)) + " mais le style " +
                        Quoted(style) + " demande " + std::to_string(expected));
    AddFaceField(finding, face_, F::kWeightClass);
    finding.fields.push_back({"style", {FindingValue::Text(std::string(style))}});
    finding.fields.push_back({"expected", {FindingValue::Int(expected)}});
    sink_(std::move(finding));
  }

  void SelectionMacStyle() {
    if (!Wants(CheckId::kSelectionMacStyle) || !Has(F::kFsSelection) || !Has(F::kMacStyle)) return;
    const std::int32_t sel = V(F::kFsSelection), mac = V(F::kMacStyle);
    std::string detail;
    // The same trait sits at different bits in the two fields, bold at 5 and 0, italic at 0 and 1,
    // so each is reduced to a yes or no before comparing.
    if (((sel & kBold) != 0) != ((mac & kMacBold) != 0))
      detail = "fsSelection BOLD " + Bit(sel, kBold) + " ≠ macStyle bold " + Bit(mac, kMacBold);
    if (((sel & kItalic) != 0) != ((mac & kMacItalic) != 0)) {
      if (!detail.empty()) detail += ", ";
      detail +=
          "fsSelection ITALIC " + Bit(sel, kItalic) + " ≠ macStyle italic " + Bit(mac, kMacItalic);
    }
    if (!detail.empty()) Give(CheckId::kSelectionMacStyle, detail, {F::kFsSelection, F::kMacStyle});
  }

  void SelectionStyleName() {
    if (!Wants(CheckId::kSelectionStyleName) || !Has(F::kFsSelection)) return;
    // An absent subfamily says nothing about style and is skipped. One that is present without the
    // words is taken as denying them, so a set BOLD or ITALIC bit then gives a finding.
    if (face_.Name(AuditName::kSubfamily) == StringPool::kNone) return;
    const std::string_view name = c_.Name(face_, AuditName::kSubfamily);
    // Hyphens and spaces split words, so "Semi-Bold" says Bold here while "Semibold" does not.
    const std::vector<std::string> words = StyleWords(name);
    const std::int32_t sel = V(F::kFsSelection);
    const bool namedBold = HasWord(words, "bold");
    const bool namedItalic = HasWord(words, "italic") || HasWord(words, "oblique");
    std::string detail;
    if (((sel & kBold) != 0) != namedBold) {
      detail = "fsSelection BOLD " + Bit(sel, kBold) + " mais le style " + Quoted(name) +
               (namedBold ? " dit Bold" : " ne dit pas Bold");
    }
    if (((sel & kItalic) != 0) != namedItalic) {
      if (!detail.empty()) detail += ", ";
      detail += "fsSelection ITALIC " + Bit(sel, kItalic) + " mais le style " + Quoted(name) +
                (namedItalic ? " dit Italic ou Oblique" : " ne dit ni Italic ni Oblique");
    }
    if (detail.empty()) return;
    Finding finding = FaceFinding(c_, index_, CheckId::kSelectionStyleName, detail);
    AddFaceField(finding, face_, F::kFsSelection);
    finding.fields.push_back({"name.subfamily", {FindingValue::Text(std::string(name))}});
    sink_(std::move(finding));
  }

  void SelectionRegular() {
    if (!Wants(CheckId::kSelectionRegular) || !Has(F::kFsSelection)) return;
    const std::int32_t sel = V(F::kFsSelection);
    // REGULAR excludes both BOLD and ITALIC. For example 0x0041 has bits 0 and 6 set and is
    // reported as REGULAR with ITALIC.
    if ((sel & kRegular) == 0 || (sel & (kBold | kItalic)) == 0) return;
    // At least one of the two bits is set at this point, so a clear BOLD leaves ITALIC as the only
    // possibility, and the reverse.
    const char* with = (sel & kBold) == 0     ? "ITALIC"
                       : (sel & kItalic) == 0 ? "BOLD"
                                              : "BOLD et ITALIC";
    Give(CheckId::kSelectionRegular,
         "fsSelection " + FieldText(F::kFsSelection, sel) + " : REGULAR avec " + with,
         {F::kFsSelection});
  }

  void ItalicAngle() {
    if (!Wants(CheckId::kItalicAngle) || !Has(F::kFsSelection) || !Has(F::kItalicAngle)) return;
    // post.italicAngle is negative for a font that leans right, so an italic face with zero or a
    // positive angle is reported. A negative angle without the ITALIC bit is not.
    if ((V(F::kFsSelection) & kItalic) == 0 || V(F::kItalicAngle) < 0) return;
    Give(CheckId::kItalicAngle,
         "fsSelection ITALIC 1 mais post.italicAngle " +
             FieldText(F::kItalicAngle, V(F::kItalicAngle)),
         {F::kFsSelection, F::kItalicAngle});
  }

  void FsTypeBits() {
    if (!Wants(CheckId::kFsTypeBits) || !Has(F::kFsType)) return;
    const std::int32_t type = V(F::kFsType);
    const std::int32_t usage = type & kUsageBits;
    std::string detail;
    // `usage & (usage - 1)` clears the lowest set bit, so anything left means at least two usage
    // bits. 0x0006 leaves 0x0004 and is reported as bits 1, 2; 0x0004 alone leaves 0, and so does
    // a usage of 0.
    if ((usage & (usage - 1)) != 0) detail = "bits d'usage " + BitNumbers(usage) + " à la fois";
    // The mask covers the 16 bits other than 1 to 3, 8 and 9, so bit 0 counts as reserved too.
    if ((type & kReservedFsType) != 0) {
      if (!detail.empty()) detail += ", ";
      detail += "bits réservés " + BitNumbers(type & kReservedFsType);
    }
    if (detail.empty()) return;
    Give(CheckId::kFsTypeBits, "fsType " + FieldText(F::kFsType, type) + " : " + detail,
         {F::kFsType});
  }

  void SelectionOldOs2() {
    if (!Wants(CheckId::kSelectionOldOs2) || !Has(F::kFsSelection) || !Has(F::kOs2Version)) return;
    // Keeps only the late bits, so the detail leaves out the older ones: an fsSelection of 0x00C0
    // in a version 3 table is reported for bit 7 and not for bit 6.
    const std::int32_t late = V(F::kFsSelection) & kSinceVersion4;
    if (late == 0 || V(F::kOs2Version) >= 4) return;
    Give(CheckId::kSelectionOldOs2,
         "fsSelection " + FieldText(F::kFsSelection, V(F::kFsSelection)) + " : bits " +
             BitNumbers(late) + " dans une table OS/2 de version " +
             std::to_string(V(F::kOs2Version)),
         {F::kFsSelection, F::kOs2Version});
  }

  void FixedPitchPanose() {
    if (!Wants(CheckId::kFixedPitchPanose) || !Has(F::kFixedPitch) || !Has(F::kPanoseFamily) ||
        !Has(F::kPanoseProportion)) {
      return;
    }
    const std::int32_t family = V(F::kPanoseFamily), proportion = V(F::kPanoseProportion);
    // The digit that says "monospaced": Latin Text 9; Latin Hand Written and Latin Symbol 3.
    const std::int32_t mono = family == 2 ? 9 : (family == 3 || family == 5) ? 3 : 0;
    if (mono == 0 || proportion <= 1) return;  // 0 any, 1 no fit: nothing said
    // Any non-zero isFixedPitch means fixed pitch, so the number itself must not be compared with
    // 1.
    const bool fixed = V(F::kFixedPitch) != 0;
    // Both sides must agree that the face is monospaced, or that it isn't. Family 2 with
    // proportion 9 says monospaced, so isFixedPitch 0 is reported; with proportion 4, isFixedPitch
    // 1 is.
    if (fixed == (proportion == mono)) return;
    Give(CheckId::kFixedPitchPanose,
         "post.isFixedPitch " + std::to_string(V(F::kFixedPitch)) + " mais PANOSE bFamilyType " +
             std::to_string(family) + ", bProportion " + std::to_string(proportion) +
             (fixed ? " (pas monospace)" : " (monospace)"),
         {F::kFixedPitch, F::kPanoseFamily, F::kPanoseProportion});
  }

  void PostScriptName() {
    if (!Wants(CheckId::kPostScriptName)) return;
    // A face whose reading failed may lack its name for that reason alone.
    const bool absent = face_.Name(AuditName::kPostScript) == StringPool::kNone;
    // Only absence is excused: a name that was read is still checked after a reading error.
    if (absent && face_.error != StringPool::kNone) return;
    const std::string_view name = c_.Name(face_, AuditName::kPostScript);
    std::string detail;
    if (name.empty()) {
      detail = absent ? "absent" : "vide";
    } else {
      std::size_t characters = 0;
      bool outside = false;
      std::string forbidden;
      // One pass gathers three independent facts, the length, bytes outside the range and
      // forbidden characters, so that one finding can report them all.
      for (const char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        // The limit is in characters, not bytes: "é" takes two bytes in UTF-8, and the second, of
        // the form 10xxxxxx, is not counted.
        if ((b & 0xC0) != 0x80) ++characters;  // a UTF-8 lead byte or ASCII
        // Rejects the space (0x20), control characters and every byte of a non-ASCII character.
        if (b < 0x21 || b > 0x7E) {
          outside = true;
        } else if (std::string_view("[](){}<>/%").find(ch) != std::string_view::npos &&
                   forbidden.find(ch) == std::string::npos) {
          // Each forbidden character is listed once, at its first appearance: "A(B)(" gives "( )".
          forbidden.push_back(ch);
        }
      }
      std::vector<std::string> parts;
      if (characters > 63) parts.push_back(std::to_string(characters) + " caractères (63 au plus)");
      if (outside) parts.emplace_back("caractères hors de l'ASCII imprimable (! à ~)");
      if (!forbidden.empty()) {
        std::string list;
        for (const char ch : forbidden) list += (list.empty() ? "" : " ") + std::string(1, ch);
        parts.push_back("caractères interdits " + list);
      }
      // A valid name ends here, before any finding is built.
      if (parts.empty()) return;
      detail = Quoted(name) + " :";
      for (std::size_t i = 0; i < parts.size(); ++i) detail += (i == 0 ? " " : ", ") + parts[i];
    }
    Finding finding = FaceFinding(c_, index_, CheckId::kPostScriptName, detail);
    // The value tells the two cases apart in the JSON form: null for an absent name, a text for
    // one that is present, even if empty.
    finding.fields.push_back(
        {"name.postScriptName",
         {absent ? FindingValue::Null() : FindingValue::Text(std::string(name))}});
    sink_(std::move(finding));
  }

  void Restricted() {
    if (!Wants(CheckId::kRestrictedEmbedding) || !Has(F::kFsType)) return;
    // Tests bit 1 alone, whatever other usage bits are set, so one face can have this finding and
    // the one from FsTypeBits.
    if ((V(F::kFsType) & kRestricted) == 0) return;
    Give(CheckId::kRestrictedEmbedding,
         "fsType " + FieldText(F::kFsType, V(F::kFsType)) +
             " : licence restreinte, aucune incorporation permise",
         {F::kFsType});
  }

  // References, not copies: the collection, the checks and the sink must outlive the checker.
  const AuditCollection& c_;
  std::uint32_t index_;
  const AuditFace& face_;
  const CheckSet& checks_;
  const FindingSink& sink_;
};

}  // namespace

// Drops the separators before matching, so "Extra Light", "Extra-Light" and "ExtraLight" all give
// 200. Returns 0 when the name holds no weight word, "Regular" included.
int StyleNameWeight(std::string_view style) {
  std::string folded;
  for (const char c : style)
    if (c != ' ' && c != '-' && c != '_') folded.push_back(AsciiLower(c));
  // The leftmost match wins, which lets a compound beat the word inside it: "semibolditalic"
  // matches "semibold" at 0 and gives 600 before "bold" at 4 is tried.
  for (std::size_t at = 0; at < folded.size(); ++at) {
    for (const WeightWord& w : kWeightWords) {
      if (folded.compare(at, w.word.size(), w.word) == 0) return w.weight;
    }
  }
  return 0;
}

void CheckFace(const AuditCollection& collection, std::uint32_t face, const CheckSet& checks,
               const FindingSink& sink) {
  FaceChecker(collection, face, checks, sink).Run();
}

}  // namespace vz
