// SPDX-License-Identifier: MIT
// The checks of a whole collection: copies of one font are duplicates, not a
// conflict; one PostScript name on different fonts is a conflict when their
// versions differ, else fonts of the same name.
#include "scan/audit/collection_checks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "tests/scan/audit/audit_faces.h"

namespace vz {
namespace {

using namespace vz::test;
using F = AuditField;

/// The face "Fam Regular" at `path`, with this fingerprint and version.
AuditFace Copy(AuditCollection& c, const char* path, std::uint64_t fingerprint,
               std::int32_t revision = 0x10000, const char* version = "Version 1.000") {
  // Faces made here share their family, style and PostScript name. Only the fingerprint tells
  // whether two of them are the same font, and the revision and version string whether they are
  // the same release.
  AuditFace face = GoodFace(c, path);
  face.fingerprint = fingerprint;
  // The revision is a 16.16 fixed-point number, so the default 0x10000 is 1.0.
  face.Set(F::kFontRevision, revision);
  SetName(c, face, AuditName::kVersion, version);
  return face;
}

// Runs the selected collection checks over the faces in the order they were added and returns the
// findings as text, one line each, or an empty string when there are none.
std::string Findings(const AuditCollection& c, const CheckSet& checks = CheckSet::All(false)) {
  std::vector<std::uint32_t> order(c.faces().size());
  std::iota(order.begin(), order.end(), 0u);
  Lines lines{c, {}};
  CheckCollection(c, order, checks, lines.Sink());
  return lines.text;
}

TEST(CollectionChecks, CopiesAreDuplicatesNotAConflict) {
  // Three copies give one finding that lists them all, not one for each pair. Their common
  // PostScript name raises nothing, since the fingerprint shows a single font.
  AuditCollection c;
  c.AddFace(Copy(c, "a/Fam-Regular.ttf", 0xAA));
  c.AddFace(Copy(c, "b/Fam-Regular.ttf", 0xAA));
  c.AddFace(Copy(c, "c/Fam-Regular.ttf", 0xAA));
  EXPECT_EQ(
      "info doublons  Fam Regular : 3 copies identiques (empreinte 00000000000000aa) — "
      "a/Fam-Regular.ttf, b/Fam-Regular.ttf, c/Fam-Regular.ttf\n",
      Findings(c));
}

TEST(CollectionChecks, OneFontOnceIsFine) {
  // Two styles of a family with one file each are the normal state of a collection and must stay
  // silent.
  AuditCollection c;
  c.AddFace(Copy(c, "a/Fam-Regular.ttf", 0xAA));
  AuditFace bold = GoodFace(c, "a/Fam-Bold.ttf", "Bold");
  c.AddFace(bold);
  EXPECT_EQ("", Findings(c));
}

TEST(CollectionChecks, OneNameTwoVersionsIsAConflict) {
  AuditCollection c;
  // 0x00011EB8 is 1 + 7864/65536, printed in full as 1.1199951171875. The version string is cut to
  // its number, 1.07.4.
  c.AddFace(Copy(c, "liberation/Fam-Regular.ttf", 0xAA, 0x00011EB8, "Version 1.07.4"));
  c.AddFace(Copy(c, "liberation2/Fam-Regular.ttf", 0xBB, 0x00020000, "Version 2.00.1"));
  // The copy of the first font is added last, yet the conflict line puts it beside that font: the
  // files are grouped by fingerprint, and the groups follow their first face.
  c.AddFace(Copy(c, "copy/Fam-Regular.ttf", 0xAA, 0x00011EB8, "Version 1.07.4"));
  EXPECT_EQ(
      "info doublons  Fam Regular : 2 copies identiques (empreinte 00000000000000aa) — "
      "liberation/Fam-Regular.ttf, copy/Fam-Regular.ttf\n"
      "erreur conflit-version  Fam-Regular : name.version 1.07.4, head.fontRevision "
      "1.1199951171875 (liberation/Fam-Regular.ttf, copy/Fam-Regular.ttf) ≠ name.version "
      "2.00.1, head.fontRevision 2.0 (liberation2/Fam-Regular.ttf)\n",
      Findings(c));
}

TEST(CollectionChecks, OneNameOneVersionTwoFonts) {
  // Fingerprints 0xAA and 0xBB under one name are different fonts, but version and revision agree,
  // so this is a warning and not a version conflict. The two 0xAA files stand together on one side
  // of the ≠ sign.
  AuditCollection c;
  c.AddFace(Copy(c, "ttf/Fam-Regular.ttf", 0xAA));
  c.AddFace(Copy(c, "otf/Fam-Regular.otf", 0xBB));
  c.AddFace(Copy(c, "ttf2/Fam-Regular.ttf", 0xAA));
  EXPECT_EQ(
      "info doublons  Fam Regular : 2 copies identiques (empreinte 00000000000000aa) — "
      "ttf/Fam-Regular.ttf, ttf2/Fam-Regular.ttf\n"
      "avertissement homonymes-postscript  Fam-Regular : name.version 1.000, head.fontRevision "
      "1.0 partout, fontes différentes : ttf/Fam-Regular.ttf, ttf2/Fam-Regular.ttf ≠ "
      "otf/Fam-Regular.otf\n",
      Findings(c));
}

TEST(CollectionChecks, MembersNamedByTheirIndex) {
  AuditCollection c;
  AuditFace member = Copy(c, "cjk.ttc", 0xAA);
  // A member of a font collection file is shown with its index after the path, as cjk.ttc#1. A
  // plain file has none, and the two can still be copies of each other.
  member.member = 1;
  c.AddFace(member);
  c.AddFace(Copy(c, "cjk.ttf", 0xAA));
  EXPECT_EQ(
      "info doublons  Fam Regular : 2 copies identiques (empreinte 00000000000000aa) — "
      "cjk.ttc#1, cjk.ttf\n",
      Findings(c));
}

TEST(CollectionChecks, OnlyTheSelectedRun) {
  AuditCollection c;
  c.AddFace(Copy(c, "a/Fam-Regular.ttf", 0xAA, 0x10000));
  c.AddFace(Copy(c, "b/Fam-Regular.ttf", 0xAA, 0x10000));
  // The version string is the same for all three; the revision 2.0 against 1.0 is enough for a
  // conflict.
  c.AddFace(Copy(c, "c/Fam-Regular.ttf", 0xCC, 0x20000));
  // A set built without arguments selects nothing. The conflict line still groups the copies a and
  // b although the duplicates check is off, so the grouping does not depend on that check.
  CheckSet conflicts;
  conflicts.Set(CheckId::kVersionConflict, true);
  EXPECT_EQ(
      "erreur conflit-version  Fam-Regular : name.version 1.000, head.fontRevision 1.0 "
      "(a/Fam-Regular.ttf, b/Fam-Regular.ttf) ≠ name.version 1.000, head.fontRevision 2.0 "
      "(c/Fam-Regular.ttf)\n",
      Findings(c, conflicts));
  CheckSet duplicates;
  duplicates.Set(CheckId::kDuplicates, true);
  EXPECT_EQ(
      "info doublons  Fam Regular : 2 copies identiques (empreinte 00000000000000aa) — "
      "a/Fam-Regular.ttf, b/Fam-Regular.ttf\n",
      Findings(c, duplicates));
}

TEST(CollectionChecks, FirstCopiesFollowTheOrder) {
  // The result has one entry for each face, holding the index of the first face in the given order
  // with the same fingerprint. With the order 3, 2, 1, 0, face 2 comes before face 0, so both get
  // 2, and face 1 stands for itself.
  AuditCollection c;
  c.AddFace(Copy(c, "z.ttf", 0xAA));
  c.AddFace(Copy(c, "y.ttf", 0xBB));
  c.AddFace(Copy(c, "x.ttf", 0xAA));
  AuditFace unprinted = Copy(c, "w.ttf", 0xAA);
  // The value 0xAA stays in place but no longer counts. Although this face comes first in the
  // order, it is its own first copy and does not stand for the others.
  unprinted.hasFingerprint = false;
  c.AddFace(unprinted);
  EXPECT_EQ((std::vector<std::uint32_t>{2, 1, 2, 3}), FirstCopies(c, {3, 2, 1, 0}));
}

}  // namespace
}  // namespace vz
