// SPDX-License-Identifier: MIT
// The checks of one face: for each, a face that triggers it and one that
// comes close without triggering it, with the exact line of the finding.
#include "scan/audit/face_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/scan/audit/audit_faces.h"

namespace vz {
namespace {

using namespace vz::test;
using F = AuditField;

// One row of the table: the good face is altered, and the text of all its findings must match
// exactly. An empty text means that no check may speak.
struct FaceCase {
  // It becomes part of the test's name, so it has to be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  // It receives the collection as well because names and errors are stored in the collection's
  // strings.
  std::function<void(AuditCollection&, AuditFace&)> change;
  std::string lines;  ///< every finding's line, in order
};

/// Turns the good face into a consistent bold or italic one.
void MakeBold(AuditCollection& c, AuditFace& f) {
  // Style name, weight, fsSelection and macStyle must all say bold, or a check would report the
  // one that differs. Bold is bit 5 (0x20) in fsSelection but bit 0 in macStyle. Set replaces the
  // whole value, so REGULAR is not left on beside BOLD.
  SetName(c, f, AuditName::kSubfamily, "Bold");
  f.Set(F::kWeightClass, 700);
  f.Set(F::kFsSelection, 0x20);
  f.Set(F::kMacStyle, 1);
}
void MakeItalic(AuditCollection& c, AuditFace& f) {
  SetName(c, f, AuditName::kSubfamily, "Italic");
  // Italic is bit 0 in fsSelection but bit 1 in macStyle.
  f.Set(F::kFsSelection, 0x01);
  f.Set(F::kMacStyle, 2);
  // The angle is a 16.16 fixed-point number, here -12.0. Negative angles lean to the right, as an
  // italic should.
  f.Set(F::kItalicAngle, -12 * 65536);
}

// The end shared by the expected lines. It has to be defined before the table, whose strings are
// built from it during initialization in the order of definition.
const std::string kFile = " — fam/Fam-Regular.ttf\n";

// Each row changes as little as it can, so that the check it is named after is the only one to
// speak. The good face has yMax 950, yMin -250 and the style Regular, and the limits are tried
// from both sides: usWinAscent 949 is clipped, 950 is not.
const FaceCase kFaceCases[] = {
    {"Fine", [](AuditCollection&, AuditFace&) {}, ""},
    {"BoldFine", MakeBold, ""},
    {"ItalicFine", MakeItalic, ""},
    {"ReadFault",
     [](AuditCollection& c, AuditFace& f) {
       f.error = c.strings().Intern("Erreur N°100 : Read beyond end of file. (name)");
     },
     "erreur lecture  Fam Regular : Erreur N°100 : Read beyond end of file. (name)" + kFile},
    {"ClippedTop", [](AuditCollection&, AuditFace& f) { f.Set(F::kWinAscent, 949); },
     "erreur glyphes-rognes  Fam Regular : usWinAscent 949 < head.yMax 950" + kFile},
    {"ClippedBottom", [](AuditCollection&, AuditFace& f) { f.Set(F::kWinDescent, 249); },
     "erreur glyphes-rognes  Fam Regular : usWinDescent 249 < -head.yMin 250" + kFile},
    {"ClippedBoth",
     [](AuditCollection&, AuditFace& f) {
       // Both edges are reported in one finding, not in two.
       f.Set(F::kWinAscent, 0);
       f.Set(F::kWinDescent, 0);
     },
     "erreur glyphes-rognes  Fam Regular : usWinAscent 0 < head.yMax 950, usWinDescent 0 < "
     "-head.yMin 250" +
         kFile},
    {"ClippedNotAtEquality",
     [](AuditCollection&, AuditFace& f) {
       // The comparison is strict: glyphs that just reach the limit are not cut off.
       f.Set(F::kWinAscent, 950);
       f.Set(F::kWinDescent, 250);
     },
     ""},
    {"WeightZero", [](AuditCollection&, AuditFace& f) { f.Set(F::kWeightClass, 0); },
     "erreur graisse-hors-limites  Fam Regular : usWeightClass 0 hors de 1 à 1000" + kFile},
    {"WeightPastThousand", [](AuditCollection&, AuditFace& f) { f.Set(F::kWeightClass, 1001); },
     "erreur graisse-hors-limites  Fam Regular : usWeightClass 1001 hors de 1 à 1000" + kFile},
    {"WeightThousand", [](AuditCollection&, AuditFace& f) { f.Set(F::kWeightClass, 1000); }, ""},
    {"WeightAgainstStyle",
     [](AuditCollection& c, AuditFace& f) {
       // The typographic subfamily takes precedence over the plain one, which still says Regular:
       // the line names the face Fam SemiBold, and that style asks for 600 where the face has 700.
       SetName(c, f, AuditName::kTypoSubfamily, "SemiBold");
       f.Set(F::kWeightClass, 700);
     },
     "avertissement graisse-nom-style  Fam SemiBold : usWeightClass 700 mais le style « "
     "SemiBold » demande 600" +
         kFile},
    {"WeightAsStyleSays",
     [](AuditCollection& c, AuditFace& f) {
       // The hyphen and the word Italic do not matter, and Extra-Light is read as 200, not as the
       // 300 of the Light it contains.
       SetName(c, f, AuditName::kTypoSubfamily, "Extra-Light Italic");
       f.Set(F::kWeightClass, 200);
     },
     ""},
    {"SelectionAgainstMacStyle", [](AuditCollection&, AuditFace& f) { f.Set(F::kMacStyle, 3); },
     "avertissement selection-macstyle  Fam Regular : fsSelection BOLD 0 ≠ macStyle bold 1, "
     "fsSelection ITALIC 0 ≠ macStyle italic 1" +
         kFile},
    {"SelectionAgainstStyleName",
     [](AuditCollection& c, AuditFace& f) {
       // Both bold bits are cleared, so fsSelection and macStyle agree with each other and only
       // the style name contradicts them. The weight of 700 still fits the name.
       MakeBold(c, f);
       f.Set(F::kFsSelection, 0x00);
       f.Set(F::kMacStyle, 0);
     },
     "avertissement selection-nom-style  Fam Bold : fsSelection BOLD 0 mais le style « Bold » "
     "dit Bold" +
         kFile},
    {"ItalicBitWithoutItalicName",
     [](AuditCollection&, AuditFace& f) {
       // Selection bit, macStyle and angle agree on italic, which leaves the name as the only
       // thing out of step.
       f.Set(F::kFsSelection, 0x01);
       f.Set(F::kMacStyle, 2);
       f.Set(F::kItalicAngle, -12 * 65536);
     },
     "avertissement selection-nom-style  Fam Regular : fsSelection ITALIC 1 mais le style « "
     "Regular » ne dit ni Italic ni Oblique" +
         kFile},
    {"ObliqueNameCounts",
     [](AuditCollection& c, AuditFace& f) {
       // The angle of -12 is kept from the italic face and the rest is replaced: 0x21 is BOLD 0x20
       // with ITALIC 0x01, and macStyle 3 is bold 1 with italic 2. Oblique in the name is as good
       // as Italic.
       MakeItalic(c, f);
       SetName(c, f, AuditName::kSubfamily, "Bold Oblique");
       f.Set(F::kWeightClass, 700);
       f.Set(F::kFsSelection, 0x21);
       f.Set(F::kMacStyle, 3);
     },
     ""},
    {"RegularWithBold",
     [](AuditCollection& c, AuditFace& f) {
       MakeBold(c, f);
       // 0x60 is REGULAR 0x40 with BOLD 0x20. Bold stays on, so macStyle and the style name raise
       // nothing of their own.
       f.Set(F::kFsSelection, 0x60);
     },
     "avertissement selection-regular  Fam Bold : fsSelection 0x0060 : REGULAR avec BOLD" + kFile},
    {"ItalicUpright",
     [](AuditCollection& c, AuditFace& f) {
       MakeItalic(c, f);
       // An angle of 0 contradicts the ITALIC bit, which the style name and macStyle confirm.
       f.Set(F::kItalicAngle, 0);
     },
     "avertissement angle-italique  Fam Italic : fsSelection ITALIC 1 mais post.italicAngle 0.0" +
         kFile},
    {"ItalicLeaningBack",
     [](AuditCollection& c, AuditFace& f) {
       MakeItalic(c, f);
       // 0x000C8000 is 12 + 0x8000/65536, or 12.5. A positive angle leans to the left, so it
       // counts against an italic face just as 0 does. The same angle on an upright face, in the
       // next row, is not reported.
       f.Set(F::kItalicAngle, 0x000C8000);
     },
     "avertissement angle-italique  Fam Italic : fsSelection ITALIC 1 mais post.italicAngle 12.5" +
         kFile},
    {"UprightLeaningBack",
     [](AuditCollection&, AuditFace& f) { f.Set(F::kItalicAngle, 0x000C8000); }, ""},
    {"FsTypeTwoUsages", [](AuditCollection&, AuditFace& f) { f.Set(F::kFsType, 0x000C); },
     "avertissement bits-fstype  Fam Regular : fsType 0x000C : bits d'usage 2, 3 à la fois" +
         kFile},
    {"FsTypeReserved", [](AuditCollection&, AuditFace& f) { f.Set(F::kFsType, 0x0411); },
     "avertissement bits-fstype  Fam Regular : fsType 0x0411 : bits réservés 0, 4, 10" + kFile},
    {"FsTypeEditableNoSubsetting",
     [](AuditCollection&, AuditFace& f) { f.Set(F::kFsType, 0x0108); }, ""},
    {"Restricted", [](AuditCollection&, AuditFace& f) { f.Set(F::kFsType, 0x0002); },
     "info incorporation-restreinte  Fam Regular : fsType 0x0002 : licence restreinte, aucune "
     "incorporation permise" +
         kFile},
    {"LateBitsInOldOs2",
     [](AuditCollection&, AuditFace& f) {
       // 0x01C0 sets bits 6, 7 and 8. Bit 6, REGULAR, is valid in old tables, whereas bits 7 and 8
       // came with version 4 of OS/2, so only those two are named. The next row sets bit 7 without
       // lowering the table version and passes.
       f.Set(F::kOs2Version, 3);
       f.Set(F::kFsSelection, 0x01C0);
     },
     "avertissement selection-os2-ancienne  Fam Regular : fsSelection 0x01C0 : bits 7, 8 dans une "
     "table OS/2 de version 3" +
         kFile},
    {"LateBitsInVersion4", [](AuditCollection&, AuditFace& f) { f.Set(F::kFsSelection, 0x00C0); },
     ""},
    {"FixedPitchProportional", [](AuditCollection&, AuditFace& f) { f.Set(F::kFixedPitch, 1); },
     "avertissement chasse-panose  Fam Regular : post.isFixedPitch 1 mais PANOSE bFamilyType 2, "
     "bProportion 3 (pas monospace)" +
         kFile},
    {"MonospacedPanoseNotFixed",
     [](AuditCollection&, AuditFace& f) { f.Set(F::kPanoseProportion, 9); },
     "avertissement chasse-panose  Fam Regular : post.isFixedPitch 0 mais PANOSE bFamilyType 2, "
     "bProportion 9 (monospace)" +
         kFile},
    {"FixedPitchPanoseSaysNothing",
     [](AuditCollection&, AuditFace& f) {
       // A PANOSE proportion of 0 means any, so there is nothing for isFixedPitch to contradict.
       f.Set(F::kFixedPitch, 1);
       f.Set(F::kPanoseProportion, 0);
     },
     ""},
    {"HandWrittenMonospaced",
     [](AuditCollection&, AuditFace& f) {
       // The fourth PANOSE digit depends on the family. In family 2 the value 9 is monospaced, but
       // in family 3, hand-written, it is 3, the value the good face already has.
       f.Set(F::kFixedPitch, 1);
       f.Set(F::kPanoseFamily, 3);
     },
     ""},
    {"PostScriptNameAbsent",
     [](AuditCollection&, AuditFace& f) {
       // The entry is written directly because there is no string to store: kNone marks a name
       // that the font does not have.
       f.names[static_cast<std::size_t>(AuditName::kPostScript)] = StringPool::kNone;
     },
     "erreur nom-postscript  Fam Regular : absent" + kFile},
    {"PostScriptNameWithSpace",
     [](AuditCollection& c, AuditFace& f) { SetName(c, f, AuditName::kPostScript, "Fam Regular"); },
     "erreur nom-postscript  Fam Regular : « Fam Regular » : caractères hors de l'ASCII "
     "imprimable (! à ~)" +
         kFile},
    {"PostScriptNameForbidden",
     [](AuditCollection& c, AuditFace& f) { SetName(c, f, AuditName::kPostScript, "Fam(1)/[2]"); },
     "erreur nom-postscript  Fam Regular : « Fam(1)/[2] » : caractères interdits ( ) / [ ]" +
         kFile},
    {"PostScriptName64",
     [](AuditCollection& c, AuditFace& f) {
       // One character past the limit of 63; the next row, with exactly 63, passes.
       SetName(c, f, AuditName::kPostScript, std::string(64, 'A'));
     },
     "erreur nom-postscript  Fam Regular : « " + std::string(64, 'A') +
         " » : 64 caractères (63 au plus)" + kFile},
    {"PostScriptName63",
     [](AuditCollection& c, AuditFace& f) {
       SetName(c, f, AuditName::kPostScript, std::string(63, 'A'));
     },
     ""},
};

// The rows run as the suite Cases/FaceChecks. The plain tests further down use the name FaceChecks
// without this class and take no parameter.
class FaceChecks : public testing::TestWithParam<FaceCase> {};

TEST_P(FaceChecks, GiveTheirLine) {
  AuditCollection c;
  AuditFace face = GoodFace(c, "fam/Fam-Regular.ttf");
  // The change is applied before the face joins the collection, so the check sees the altered
  // values.
  GetParam().change(c, face);
  c.AddFace(face);
  Lines lines{c, {}};
  // The face is the only one, at index 0. Its whole text is compared, so an unexpected finding
  // from another selected check fails the row as well.
  CheckFace(c, 0, CheckSet::All(false), lines.Sink());
  EXPECT_EQ(GetParam().lines, lines.text);
}

// Names each test after its row, so that a failure shows the case and not just its index.
INSTANTIATE_TEST_SUITE_P(Cases, FaceChecks, testing::ValuesIn(kFaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FaceChecks, MissingValuesCheckNothing) {
  AuditCollection c;
  // Only a path and an error are set. The read error must be the single finding even with the
  // widest selection: values that were not read are neither taken as 0 nor reported as wrong, and
  // the PostScript name is not reported as absent. Without names, the path stands for the face.
  AuditFace face;
  face.file = c.AddFile("x.ttf");
  face.error = c.strings().Intern("Erreur : pas une fonte");
  c.AddFace(face);
  Lines lines{c, {}};
  CheckFace(c, 0, CheckSet::All(true), lines.Sink());
  EXPECT_EQ("erreur lecture  x.ttf : Erreur : pas une fonte — x.ttf\n", lines.text);
}

TEST(FaceChecks, OnlyTheSelectedRun) {
  AuditCollection c;
  AuditFace face = GoodFace(c, "fam/Fam-Regular.ttf");
  // This would be reported as clipped if the check were selected. Its absence from the text shows
  // that the selection is respected.
  face.Set(F::kWinAscent, 0);
  face.Set(F::kFsType, 0x0002);
  c.AddFace(face);
  CheckSet checks;
  checks.Set(CheckId::kRestrictedEmbedding, true);
  Lines lines{c, {}};
  CheckFace(c, 0, checks, lines.Sink());
  EXPECT_EQ(
      "info incorporation-restreinte  Fam Regular : fsType 0x0002 : licence restreinte, "
      "aucune incorporation permise" +
          kFile,
      lines.text);
}

TEST(StyleNameWeight, ReadsTheWeightWords) {
  // Case, spaces, hyphens and underscores are ignored, and a compound such as ExtraLight, SemiBold
  // or ExtraBlack goes before the shorter word inside it. A result of 0 means that the style asks
  // for no particular weight. Regular is among these, which is why the row with a Regular face of
  // weight 1000 has no finding.
  const std::pair<const char*, int> cases[] = {
      {"Thin", 100},         {"Hairline", 100},   {"ExtraLight", 200},      {"Ultra Light", 200},
      {"Light Italic", 300}, {"SemiLight", 350},  {"Regular", 0},           {"Book", 0},
      {"Medium", 500},       {"Semi-Bold", 600},  {"DemiBold", 600},        {"Bold", 700},
      {"bold italic", 700},  {"Extra_Bold", 800}, {"UltraBold", 800},       {"Black", 900},
      {"Heavy", 900},        {"ExtraBlack", 950}, {"Condensed Light", 300}, {"", 0},
      {"Italic", 0},
  };
  for (const auto& [style, weight] : cases) EXPECT_EQ(weight, StyleNameWeight(style)) << style;
}

}  // namespace
}  // namespace vz
