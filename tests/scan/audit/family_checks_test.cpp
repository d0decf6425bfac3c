// SPDX-License-Identifier: MIT
// The checks of a family: for each, a family of Regular, Bold and Italic in
// which one face triggers it and one in which none does, with the exact line.
#include "scan/audit/family_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/scan/audit/audit_faces.h"

namespace vz {
namespace {

using namespace vz::test;
using F = AuditField;

/// The faces of the family, in the order of their paths.
enum { kBold, kItalic, kRegular };

// One row of the table: `change` edits the three good faces before they join the collection, and
// `lines` is the complete text that CheckFamily must then give. The tests run with all the checks
// switched on, so a stray finding from another check fails the row too, and an empty `lines`
// asserts that no check has anything to say.
struct FamilyCase {
  const char* name;
  std::function<void(AuditCollection&, std::vector<AuditFace>&)> change;
  std::string lines;
};

/// The faces of Fam: Bold, Italic and Regular, in the order of their paths.
std::vector<AuditFace> GoodFamily(AuditCollection& c) {
  // The order must stay that of the enum above: its constants index this vector, and later the
  // collection as well.
  std::vector<AuditFace> faces = {GoodFace(c, "fam/Fam-Bold.ttf", "Bold"),
                                  GoodFace(c, "fam/Fam-Italic.ttf", "Italic"),
                                  GoodFace(c, "fam/Fam-Regular.ttf", "Regular")};
  faces[kBold].Set(F::kWeightClass, 700);
  // Bit 5 of fsSelection is BOLD; bit 0, set on the next face, is ITALIC.
  faces[kBold].Set(F::kFsSelection, 0x20);
  faces[kItalic].Set(F::kFsSelection, 0x01);
  // The angle is 16.16 fixed point, negative for a slant to the right: 12 degrees are -786432.
  faces[kItalic].Set(F::kItalicAngle, -12 * 65536);
  return faces;
}

// Paths follow the groups of values in a finding, so this order holds when Bold is the odd one
// out. A finding on Regular starts with Fam-Regular.ttf instead and has to spell its paths out.
const std::string kAll = " — fam/Fam-Bold.ttf, fam/Fam-Italic.ttf, fam/Fam-Regular.ttf\n";

// A finding puts the value held by the fewest faces first: 1100, which Bold alone has, stands
// before the 1000 shared by Italic and Regular.
const FamilyCase kFamilyCases[] = {
    {"Fine", [](AuditCollection&, std::vector<AuditFace>&) {}, ""},
    {"WinAscent",
     [](AuditCollection&, std::vector<AuditFace>& f) { f[kBold].Set(F::kWinAscent, 1100); },
     "avertissement metriques-verticales-famille  Fam : usWinAscent 1100 (Bold) ≠ 1000 (Italic, "
     "Regular)" +
         kAll},
    {"EachVerticalMetric",
     [](AuditCollection&, std::vector<AuditFace>& f) {
       // One finding comes per field, in this order, even though a single face causes them all.
       // The step of 1 shows that there is no tolerance: a descender of -200 becomes -199 and is
       // reported. usWinAscent has its own row above.
       for (const F field : {F::kTypoAscender, F::kTypoDescender, F::kTypoLineGap, F::kHheaAscender,
                             F::kHheaDescender, F::kHheaLineGap, F::kWinDescent}) {
         f[kRegular].Set(field, f[kRegular].Value(field) + 1);
       }
     },
     "avertissement metriques-verticales-famille  Fam : sTypoAscender 801 (Regular) ≠ 800 (Bold, "
     "Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : sTypoDescender -199 (Regular) ≠ -200 "
     "(Bold, Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : sTypoLineGap 1 (Regular) ≠ 0 (Bold, "
     "Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : hhea.ascender 801 (Regular) ≠ 800 (Bold, "
     "Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : hhea.descender -199 (Regular) ≠ -200 "
     "(Bold, Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : hhea.lineGap 1 (Regular) ≠ 0 (Bold, "
     "Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"
     "avertissement metriques-verticales-famille  Fam : usWinDescent 301 (Regular) ≠ 300 (Bold, "
     "Italic) — fam/Fam-Regular.ttf, fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"},
    {"ThreeValues",
     [](AuditCollection&, std::vector<AuditFace>& f) {
       // With one face per value the group sizes are equal, and the lower value goes first: 1000,
       // 1100, 1200. That is the reverse of the path order here, so the row tells the two orders
       // apart.
       f[kBold].Set(F::kWinAscent, 1200);
       f[kItalic].Set(F::kWinAscent, 1100);
     },
     "avertissement metriques-verticales-famille  Fam : usWinAscent 1000 (Regular) ≠ 1100 "
     "(Italic) ≠ 1200 (Bold) — fam/Fam-Regular.ttf, fam/Fam-Italic.ttf, fam/Fam-Bold.ttf\n"},
    {"AbsentValueLeftOut",
     [](AuditCollection&, std::vector<AuditFace>& f) {
       // `present` holds one bit per AuditField, at the position of the enumerator. Clearing this
       // one takes Bold out of the comparison, and the other two agree on 1000.
       f[kBold].present &= ~(1u << static_cast<unsigned>(F::kWinAscent));
     },
     ""},
    {"UnitsPerEm",
     [](AuditCollection&, std::vector<AuditFace>& f) { f[kBold].Set(F::kUnitsPerEm, 2048); },
     "avertissement unites-em-famille  Fam : head.unitsPerEm 2048 (Bold) ≠ 1000 (Italic, "
     "Regular)" +
         kAll},
    {"Versions",
     [](AuditCollection& c, std::vector<AuditFace>& f) {
       // 0x20000 is 2.0 in 16.16 fixed point. The revision in head and the version in the name
       // table are compared separately, so changing both gives two findings.
       f[kBold].Set(F::kFontRevision, 0x20000);
       SetName(c, f[kBold], AuditName::kVersion, "Version 2.000");
     },
     "avertissement versions-famille  Fam : head.fontRevision 2.0 (Bold) ≠ 1.0 (Italic, "
     "Regular)" +
         kAll +
         "avertissement versions-famille  Fam : name.version 2.000 (Bold) ≠ 1.000 (Italic, "
         "Regular)" +
         kAll},
    {"VersionNumberAlike",
     [](AuditCollection& c, std::vector<AuditFace>& f) {
       // Only the number in the version string counts: what follows the semicolon differs from the
       // other faces, yet 1.000 equals 1.000.
       SetName(c, f[kBold], AuditName::kVersion, "Version 1.000; ttfautohint (v1.8.4)");
     },
     ""},
    {"DuplicateStyle",
     [](AuditCollection& c, std::vector<AuditFace>& f) {
       // A style is the triple of weight, width and ITALIC bit. Setting the flags to 0x20 also
       // drops the ITALIC bit, which completes the match with Bold; the slanted italic angle left
       // on this face does not keep the two apart.
       SetName(c, f[kItalic], AuditName::kSubfamily, "Bold");
       f[kItalic].Set(F::kWeightClass, 700);
       f[kItalic].Set(F::kFsSelection, 0x20);
     },
     "erreur style-en-double  Fam : Bold, Bold ont les mêmes usWeightClass 700, usWidthClass 5 "
     "et bit ITALIC 0 — fam/Fam-Bold.ttf, fam/Fam-Italic.ttf\n"},
    {"SameWeightOtherWidth",
     [](AuditCollection& c, std::vector<AuditFace>& f) {
       SetName(c, f[kItalic], AuditName::kSubfamily, "Bold Condensed");
       f[kItalic].Set(F::kWeightClass, 700);
       // Weight and ITALIC bit equal those of Bold, so the width alone, 3 against 5, makes this a
       // style of its own.
       f[kItalic].Set(F::kWidthClass, 3);
       f[kItalic].Set(F::kFsSelection, 0x20);
     },
     ""},
    {"PanoseFamilyType",
     [](AuditCollection&, std::vector<AuditFace>& f) { f[kBold].Set(F::kPanoseFamily, 0); },
     "avertissement panose-famille  Fam : bFamilyType 0 (Bold) ≠ 2 (Italic, Regular)" + kAll},
    {"OtherPanoseDigits",
     [](AuditCollection&, std::vector<AuditFace>& f) { f[kBold].Set(F::kPanoseProportion, 4); },
     ""},
    {"FixedPitch",
     [](AuditCollection&, std::vector<AuditFace>& f) { f[kBold].Set(F::kFixedPitch, 1); },
     "avertissement chasse-famille  Fam : post.isFixedPitch 1 (Bold) ≠ 0 (Italic, Regular)" + kAll},
};

class FamilyChecks : public testing::TestWithParam<FamilyCase> {};

// Runs one row: the change comes before AddFace, so that the collection receives the altered
// faces. No coverage is passed to AddFace, and the coverage check, though switched on, then stays
// silent.
TEST_P(FamilyChecks, GiveTheirLines) {
  AuditCollection c;
  std::vector<AuditFace> faces = GoodFamily(c);
  GetParam().change(c, faces);
  for (const AuditFace& face : faces) c.AddFace(face);
  Lines lines{c, {}};
  // Indices into the collection, valid because the faces were added in the order of the enum.
  const std::vector<std::uint32_t> order = {kBold, kItalic, kRegular};
  CheckFamily(c, order, CheckSet::All(true), lines.Sink());
  EXPECT_EQ(GetParam().lines, lines.text);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, FamilyChecks, testing::ValuesIn(kFamilyCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A lone face has nothing to differ from, so even a usWinAscent of 0 gives no family finding.
TEST(FamilyChecks, OneFaceHasNoFamilyFinding) {
  AuditCollection c;
  AuditFace face = GoodFace(c, "a.ttf");
  face.Set(F::kWinAscent, 0);
  c.AddFace(face);
  Lines lines{c, {}};
  CheckFamily(c, std::vector<std::uint32_t>{0}, CheckSet::All(true), lines.Sink());
  EXPECT_EQ("", lines.text);
}

/// A coverage of these scripts and counts.
FaceCoverage Covering(std::initializer_list<std::pair<const char*, std::uint32_t>> scripts) {
  FaceCoverage coverage;
  coverage.present = true;
  for (const auto& [script, n] : scripts) {
    // Tags need four characters, as exactly four are copied. The total is the plain sum of the
    // counts, so {"Latn", 200} and {"Grek", 50} make 250 characters.
    auto& slot = coverage.scripts[coverage.scriptCount++];
    std::copy(script, script + 4, slot.script.begin());
    slot.characters = n;
    coverage.characters += n;
  }
  return coverage;
}

struct CoverageCase {
  const char* name;
  std::vector<FaceCoverage> coverage;  ///< Bold, Italic, Regular
  std::string lines;
};

// A face is measured, script by script, against what most of the family has. Bold has 190 Latn
// where the others have 200, and no Grek where they have 50: it lacks 10 + 50 = 60, with the
// larger gap listed first. A script that one face alone has, such as Cyrl in the second case, is
// not expected of the others.
TEST(FamilyChecks, CoverageAgainstMostOfTheFamily) {
  // Ten characters would fall 190 short of the other faces, but a coverage that is not present is
  // left out of the comparison.
  FaceCoverage faulty = Covering({{"Latn", 10}});
  faulty.present = false;
  const CoverageCase cases[] = {
      {"BoldLacks",
       {Covering({{"Latn", 190}}), Covering({{"Latn", 200}, {"Grek", 50}}),
        Covering({{"Grek", 50}, {"Latn", 200}})},
       "avertissement couverture-famille  Fam : Bold a 60 caractères de moins que la plupart de "
       "la famille (Grek:50 Latn:10) — fam/Fam-Bold.ttf\n"},
      {"EachLacksAnother",
       {Covering({{"Latn", 200}}), Covering({{"Latn", 200}, {"Grek", 50}}),
        Covering({{"Latn", 200}, {"Cyrl", 60}})},
       ""},
      {"AllAlike",
       {Covering({{"Latn", 200}}), Covering({{"Latn", 200}}), Covering({{"Latn", 200}})},
       ""},
      {"FaultyCmapLeftOut", {faulty, Covering({{"Latn", 200}}), Covering({{"Latn", 200}})}, ""},
  };
  for (const CoverageCase& test : cases) {
    AuditCollection c;
    const std::vector<AuditFace> faces = GoodFamily(c);
    // The coverages pair with the faces by index, so each case needs one per face, in path order.
    for (std::size_t i = 0; i < faces.size(); ++i) c.AddFace(faces[i], &test.coverage[i]);
    Lines lines{c, {}};
    CheckFamily(c, std::vector<std::uint32_t>{kBold, kItalic, kRegular}, CheckSet::All(true),
                lines.Sink());
    EXPECT_EQ(test.lines, lines.text) << test.name;
    // The same collection again without the coverage check: the line must vanish, and nothing else
    // may appear.
    Lines without{c, {}};
    CheckFamily(c, std::vector<std::uint32_t>{kBold, kItalic, kRegular}, CheckSet::All(false),
                without.Sink());
    EXPECT_EQ("", without.text) << test.name << ": only with --coverage";
  }
}

}  // namespace
}  // namespace vz
