// SPDX-License-Identifier: MIT
// The audit through a whole scan of made fonts (RunAudit, the record writer
// with AuditFormat): for each check a folder that triggers it and the exact
// lines found, a fine family that yields none, the JSON findings naming files
// that exist, the default patterns, and the output's faults.
#include "scan/audit/audit_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scan/audit/audit.h"
#include "tests/scan/audit/audit_fonts.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using namespace vz::test;

// Builds fonts in memory, writes them to a temporary folder, runs the audit over it and compares
// the report with literal text. Audit does the run with a host that asks no one anything and hands
// back the report and the result; FindingLines then cuts the report down to its findings. The
// table of cases feeds one parameterized test, where a case is a folder and the exact lines it
// must give. The tests after it look at what the table leaves out: the JSON form, the summary
// line, the failure flags, the choice of files, a full disk and record sizes.
class QuietHost : public ScanHost {
 public:
  bool AskReplace(std::string_view, std::string_view) override { return true; }
  void SetStatus(std::string_view) override {}
  // Kept as a string of its own, since the view need not outlive the call; the full-disk test
  // compares the whole list, so a second message would fail it.
  void ShowStop(std::string_view message) override { stops.emplace_back(message); }
  std::vector<std::string> stops;
};

/// The folder's files: their relative paths and bytes.
using Folder = std::vector<std::pair<std::string, std::string>>;

/// Fam in three faces, Regular, Bold and Italic, each a file.
Folder FineFamily() {
  return {{"Fam-Regular.ttf", MadeFont().Bytes()},
          {"Fam-Bold.ttf", MadeFont().Bold().Bytes()},
          {"Fam-Italic.ttf", MadeFont().Italic().Bytes()}};
}

/// FineFamily with one face changed.
Folder FamilyWith(const std::function<void(MadeFont&)>& change, int which = 1) {
  // The index is the value of which: 0 Regular, 1 Bold (the default), 2 Italic. The change runs
  // after Bold() and Italic() have set their fields, so it can undo them.
  MadeFont fonts[3] = {MadeFont(), MadeFont().Bold(), MadeFont().Italic()};
  change(fonts[which]);
  return {{"Fam-Regular.ttf", fonts[0].Bytes()},
          {"Fam-Bold.ttf", fonts[1].Bytes()},
          {"Fam-Italic.ttf", fonts[2].Bytes()}};
}

struct Audited {
  std::string text;
  AuditResult result;
};

// The report is written into the audited folder itself, so it is read back and then removed:
// afterwards the folder holds just its fonts and can be audited again.
Audited Audit(const TempDir& dir, AuditOptions options = {}) {
  ScanRequest request;
  request.directory = dir.path();
  request.reportName = dir / "out.txt";
  // Needed by the cases that put their fonts in the subfolders a and b.
  request.listing.recursive = true;
  QuietHost host;
  Audited audited;
  audited.result = RunAudit(request, options, host);
  std::ifstream in(request.reportName, std::ios::binary);
  audited.text.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(request.reportName);
  return audited;
}

/// The lines of the findings alone (those that start with a level).
std::string FindingLines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // The space after the level is part of the match. The summary line begins with "Constats" and
    // is dropped here.
    if (line.rfind("erreur ", 0) == 0 || line.rfind("avertissement ", 0) == 0 ||
        line.rfind("info ", 0) == 0) {
      out += line + '\n';
    }
  }
  return out;
}

// The folder is a function, so a case's fonts are built when its test runs and not while the table
// is initialized.
struct MadeCase {
  const char* name;
  std::function<Folder()> folder;
  std::string lines;
  bool coverage = false;
};

// Ends the family findings where Bold is the odd face: its file comes first, then the two that
// agree. It must stay above kMadeCases, which joins it to other strings during its own
// initialization.
const std::string kFamily = " — Fam-Bold.ttf, Fam-Italic.ttf, Fam-Regular.ttf\n";

const MadeCase kMadeCases[] = {
    {"FineFamily", FineFamily, ""},
    {"Read",
     [] {
       // 20 bytes hold the 12-byte header and half of the first 16-byte table record, so the read
       // of the directory itself runs past the end.
       return Folder{{"Broken.ttf", MadeFont().Bytes().substr(0, 20)}};
     },
     "erreur lecture  Broken.ttf : Erreur N°100 : Read beyond end of file. (répertoire des "
     "tables : le fichier s'arrête avant sa fin) — Broken.ttf\n"},
    {"ClippedGlyphs",
     [] {
       return FamilyWith([](MadeFont& f) {
         // Each value is one unit short: 1799 against a yMax of 1800, and 399 against a yMin of
         // -400. As just Bold changes, it also departs from the family's 1901 and 483, which adds
         // the two family lines.
         f.os2.usWinAscent = 1799;
         f.os2.usWinDescent = 399;
       });
     },
     "avertissement metriques-verticales-famille  Fam : usWinAscent 1799 (Bold) ≠ 1901 (Italic, "
     "Regular)" +
         kFamily +
         "avertissement metriques-verticales-famille  Fam : usWinDescent 399 (Bold) ≠ 483 (Italic, "
         "Regular)" +
         kFamily +
         "erreur glyphes-rognes  Fam Bold : usWinAscent 1799 < head.yMax 1800, usWinDescent 399 < "
         "-head.yMin 400 — Fam-Bold.ttf\n"},
    {"WeightRange", [] { return FamilyWith([](MadeFont& f) { f.os2.usWeightClass = 0; }, 0); },
     "erreur graisse-hors-limites  Fam Regular : usWeightClass 0 hors de 1 à 1000 — "
     "Fam-Regular.ttf\n"},
    {"WeightStyleName",
     [] {
       // Name IDs 16 and 17 give the face its typographic names, and the finding uses them: "Fam
       // SemiBold", although name ID 2 still says Bold. The weight stays at Bold's 700, where
       // SemiBold asks for 600.
       return FamilyWith([](MadeFont& f) {
         f.typoFamily = "Fam";
         f.typoStyle = "SemiBold";
       });
     },
     "avertissement graisse-nom-style  Fam SemiBold : usWeightClass 700 mais le style « SemiBold » "
     "demande 600 — Fam-Bold.ttf\n"},
    {"SelectionMacStyle", [] { return FamilyWith([](MadeFont& f) { f.macStyle = 0; }); },
     "avertissement selection-macstyle  Fam Bold : fsSelection BOLD 1 ≠ macStyle bold 0 — "
     "Fam-Bold.ttf\n"},
    {"SelectionStyleName",
     [] {
       // Both fields are cleared so that they agree with each other and the style name alone
       // contradicts them.
       return FamilyWith([](MadeFont& f) {
         f.os2.fsSelection = 0;
         f.macStyle = 0;
       });
     },
     "avertissement selection-nom-style  Fam Bold : fsSelection BOLD 0 mais le style « Bold » "
     "dit Bold — Fam-Bold.ttf\n"},
    {"SelectionRegular", [] { return FamilyWith([](MadeFont& f) { f.os2.fsSelection = 0x60; }); },
     "avertissement selection-regular  Fam Bold : fsSelection 0x0060 : REGULAR avec BOLD — "
     "Fam-Bold.ttf\n"},
    {"ItalicAngle", [] { return FamilyWith([](MadeFont& f) { f.italicAngle = 0; }, 2); },
     "avertissement angle-italique  Fam Italic : fsSelection ITALIC 1 mais post.italicAngle 0.0 "
     "— Fam-Italic.ttf\n"},
    {"FsTypeBits", [] { return FamilyWith([](MadeFont& f) { f.os2.fsType = 0x000C; }, 0); },
     "avertissement bits-fstype  Fam Regular : fsType 0x000C : bits d'usage 2, 3 à la fois — "
     "Fam-Regular.ttf\n"},
    {"SelectionOldOs2", [] { return FamilyWith([](MadeFont& f) { f.os2.fsSelection = 0xC0; }, 0); },
     "avertissement selection-os2-ancienne  Fam Regular : fsSelection 0x00C0 : bits 7 dans une "
     "table OS/2 de version 1 — Fam-Regular.ttf\n"},
    {"FixedPitchPanose", [] { return FamilyWith([](MadeFont& f) { f.isFixedPitch = 1; }, 0); },
     "avertissement chasse-famille  Fam : post.isFixedPitch 1 (Regular) ≠ 0 (Bold, Italic) — "
     "Fam-Regular.ttf, Fam-Bold.ttf, Fam-Italic.ttf\n"
     "avertissement chasse-panose  Fam Regular : post.isFixedPitch 1 mais PANOSE bFamilyType 2, "
     "bProportion 3 (pas monospace) — Fam-Regular.ttf\n"},
    {"PostScriptName",
     [] { return FamilyWith([](MadeFont& f) { f.postScript = "Fam Regular"; }, 0); },
     "erreur nom-postscript  Fam Regular : « Fam Regular » : caractères hors de l'ASCII "
     "imprimable (! à ~) — Fam-Regular.ttf\n"},
    {"RestrictedEmbedding", [] { return FamilyWith([](MadeFont& f) { f.os2.fsType = 2; }, 0); },
     "info incorporation-restreinte  Fam Regular : fsType 0x0002 : licence restreinte, aucune "
     "incorporation permise — Fam-Regular.ttf\n"},
    {"FamilyVerticalMetrics", [] { return FamilyWith([](MadeFont& f) { f.ascender = 2000; }); },
     "avertissement metriques-verticales-famille  Fam : hhea.ascender 2000 (Bold) ≠ 1900 (Italic, "
     "Regular)" +
         kFamily},
    {"FamilyUnitsPerEm", [] { return FamilyWith([](MadeFont& f) { f.unitsPerEm = 1000; }); },
     "avertissement unites-em-famille  Fam : head.unitsPerEm 1000 (Bold) ≠ 2048 (Italic, "
     "Regular)" +
         kFamily},
    {"FamilyVersions",
     [] {
       // The revision is a 16.16 fixed-point number, so 0x00020000 is shown as 2.0. It and the
       // version string are compared separately, hence two lines.
       return FamilyWith([](MadeFont& f) {
         f.fontRevision = 0x00020000;
         f.version = "Version 2.000";
       });
     },
     "avertissement versions-famille  Fam : head.fontRevision 2.0 (Bold) ≠ 1.0 (Italic, Regular)" +
         kFamily +
         "avertissement versions-famille  Fam : name.version 2.000 (Bold) ≠ 1.000 (Italic, "
         "Regular)" +
         kFamily},
    {"FamilyDuplicateStyle",
     [] {
       // Book keeps the defaults of a Regular face, weight 400, width 5 and no italic bit, so the
       // two clash on style. Its own PostScript name keeps the clash to that one finding.
       Folder folder = FineFamily();
       MadeFont book;
       book.style = "Book";
       book.postScript = "Fam-Book";
       folder.emplace_back("Fam-Book.ttf", book.Bytes());
       return folder;
     },
     "erreur style-en-double  Fam : Book, Regular ont les mêmes usWeightClass 400, usWidthClass 5 "
     "et bit ITALIC 0 — Fam-Book.ttf, Fam-Regular.ttf\n"},
    {"FamilyPanose", [] { return FamilyWith([](MadeFont& f) { f.os2.panose[0] = 0; }); },
     "avertissement panose-famille  Fam : bFamilyType 0 (Bold) ≠ 2 (Italic, Regular)" + kFamily},
    {"FamilyCoverage",
     [] {
       MadeFont fonts[3] = {MadeFont(), MadeFont().Bold(), MadeFont().Italic()};
       // The ranges hold 95 and 25 code points. Bold loses the second one below: 24 Greek letters
       // and U+03A2, which Unicode leaves unassigned and which is counted under Zzzz.
       for (MadeFont& f : fonts) f.cmap = {{0x20, 0x7E}, {0x391, 0x3A9}};
       fonts[1].cmap.pop_back();
       return Folder{{"Fam-Regular.ttf", fonts[0].Bytes()},
                     {"Fam-Bold.ttf", fonts[1].Bytes()},
                     {"Fam-Italic.ttf", fonts[2].Bytes()}};
     },
     "avertissement couverture-famille  Fam : Bold a 25 caractères de moins que la plupart de "
     "la famille (Grek:24 Zzzz:1) — Fam-Bold.ttf\n",
     true},
    {"Duplicates",
     [] {
       // Identical copies give the duplicate finding alone; their equal weight, width and slope
       // are not reported as a doubled style.
       return Folder{{"a/Fam-Regular.ttf", MadeFont().Bytes()},
                     {"b/Fam-Regular.ttf", MadeFont().Bytes()}};
     },
     "info doublons  Fam Regular : 2 copies identiques (empreinte 5d59f7eab0f92d99) — "
     "a/Fam-Regular.ttf, b/Fam-Regular.ttf\n"},
    {"VersionConflict",
     [] {
       // Same PostScript name and style as the first file but another version, so the pair shows
       // up in the family checks and again as a conflict between files.
       MadeFont two;
       two.fontRevision = 0x00020000;
       two.version = "Version 2.000";
       return Folder{{"a/Fam-Regular.ttf", MadeFont().Bytes()}, {"b/Fam-Regular.ttf", two.Bytes()}};
     },
     "avertissement versions-famille  Fam : head.fontRevision 1.0 (Regular) ≠ 2.0 (Regular) — "
     "a/Fam-Regular.ttf, b/Fam-Regular.ttf\n"
     "avertissement versions-famille  Fam : name.version 1.000 (Regular) ≠ 2.000 (Regular) — "
     "a/Fam-Regular.ttf, b/Fam-Regular.ttf\n"
     "erreur style-en-double  Fam : Regular, Regular ont les mêmes usWeightClass 400, "
     "usWidthClass 5 et bit ITALIC 0 — a/Fam-Regular.ttf, b/Fam-Regular.ttf\n"
     "erreur conflit-version  Fam-Regular : name.version 1.000, head.fontRevision 1.0 "
     "(a/Fam-Regular.ttf) ≠ name.version 2.000, head.fontRevision 2.0 (b/Fam-Regular.ttf)\n"},
    {"SamePostScriptName",
     [] {
       MadeFont other;
       // One head field differs while names and versions stay equal, which is enough for the files
       // to count as different fonts and not as copies.
       other.checkSumAdjustment = 1;
       return Folder{{"a/Fam-Regular.ttf", MadeFont().Bytes()},
                     {"b/Fam-Regular.ttf", other.Bytes()}};
     },
     "erreur style-en-double  Fam : Regular, Regular ont les mêmes usWeightClass 400, "
     "usWidthClass 5 et bit ITALIC 0 — a/Fam-Regular.ttf, b/Fam-Regular.ttf\n"
     "avertissement homonymes-postscript  Fam-Regular : name.version 1.000, head.fontRevision "
     "1.0 partout, fontes différentes : a/Fam-Regular.ttf ≠ b/Fam-Regular.ttf\n"},
    {"CollectionMemberAndItsCopy",
     [] {
       std::string ttc = Collection({MadeFont().Builder(), MadeFont().Bold().Builder()});
       for (const std::uint32_t member : {0u, 1u}) {
         // The collection header takes 12 bytes, then come the members' big-endian 32-bit offsets:
         // member 0 at byte 12, member 1 at byte 16.
         const std::size_t at = 12 + 4 * member;
         const std::uint32_t offset = std::uint32_t{static_cast<unsigned char>(ttc[at])} << 24 |
                                      std::uint32_t{static_cast<unsigned char>(ttc[at + 1])} << 16 |
                                      std::uint32_t{static_cast<unsigned char>(ttc[at + 2])} << 8 |
                                      static_cast<unsigned char>(ttc[at + 3]);
         // Builder() leaves out the checksum step that Bytes() does, so it is done here for each
         // member's directory. The Regular member then gets the same fingerprint as the separate
         // file, the one also expected in the Duplicates case.
         ttc = MadeFont::WithChecksums(ttc, offset);
       }
       return Folder{{"fam.ttc", ttc}, {"Fam-Regular.ttf", MadeFont().Bytes()}};
     },
     "info doublons  Fam Regular : 2 copies identiques (empreinte 5d59f7eab0f92d99) — "
     "Fam-Regular.ttf, fam.ttc#0\n"},
};

class MadeFonts : public testing::TestWithParam<MadeCase> {};

TEST_P(MadeFonts, GiveTheirFindings) {
  TempDir dir;
  for (const auto& [path, bytes] : GetParam().folder()) {
    // A path such as a/Fam-Regular.ttf needs its folder first; for a bare file name the parent is
    // the temporary folder, which already exists.
    std::filesystem::create_directories(std::filesystem::path(dir / path).parent_path());
    dir.Write(path, bytes);
  }
  AuditOptions options;
  options.coverage = GetParam().coverage;
  // The full set runs in every case, so a case must list the side findings of its change too, and
  // a new check that fires on these fonts changes the expected lines.
  options.checks = CheckSet::All(options.coverage);
  const Audited audited = Audit(dir, options);
  EXPECT_EQ(ScanResult::Outcome::kFinished, audited.result.scan.outcome);
  EXPECT_EQ(GetParam().lines, FindingLines(audited.text)) << audited.text;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MadeFonts, testing::ValuesIn(kMadeCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AuditFormat, JsonFindingsNameFilesThatExist) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  MadeFont two;
  // The version string stays at 1.000, so the family's versions differ in the revision alone and
  // give one line, not two.
  two.fontRevision = 0x00020000;
  dir.Write("a/Fam-Regular.ttf", MadeFont().Bytes());
  dir.Write("b/Fam-Regular.ttf", two.Bytes());
  dir.Write("b/Copy.ttf", two.Bytes());
  dir.Write("b/Broken.ttf", "x");
  AuditOptions options;
  options.jsonl = true;
  const Audited audited = Audit(dir, options);
  // Every "path" of a finding names a file of the folder.
  const std::string key = "\"path\":\"";
  std::size_t paths = 0, lines = 0;
  std::istringstream in(audited.text);
  for (std::string line; std::getline(in, line); ++lines) {
    ASSERT_EQ('{', line.front());
    ASSERT_EQ('}', line.back());
    // The search goes on from the start of the value just read, so each path on a line is counted
    // once.
    for (auto at = line.find(key); at != std::string::npos; at = line.find(key, at), ++paths) {
      at += key.size();
      const std::string file = line.substr(at, line.find('"', at) - at);
      // The 14 characters after the file name close the string and show a null index: these are
      // single fonts, not members of a collection.
      EXPECT_EQ(0u, line.compare(at + file.size(), 14, "\",\"index\":null")) << line;
      EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
    }
  }
  // versions-famille, style-en-double, lecture, doublons, conflit-version and the summary
  EXPECT_EQ(6u, lines) << audited.text;
  EXPECT_EQ(10u, paths);
  EXPECT_NE(std::string::npos, audited.text.find("\"check\":\"conflit-version\""));
  // Starting at size - 2 skips the newline that ends the report, so the one found is that before
  // the last line.
  const std::size_t last = audited.text.rfind('\n', audited.text.size() - 2) + 1;
  // 45 is the length of the literal, which stops before the rest of the summary. The one-byte
  // Broken.ttf counts as a face and a file.
  EXPECT_EQ(0u,
            audited.text.compare(last, 45, "{\"summary\":{\"faces\":4,\"files\":4,\"families\":1,"))
      << audited.text.substr(last);
  EXPECT_TRUE(audited.result.tally.failed);
  EXPECT_TRUE(audited.result.scan.rowErrors);
}

TEST(AuditFormat, TallyAndRowErrors) {
  TempDir dir;
  for (const auto& [path, bytes] : FineFamily()) dir.Write(path, bytes);
  Audited audited = Audit(dir);
  EXPECT_FALSE(audited.result.tally.failed);
  EXPECT_FALSE(audited.result.scan.rowErrors);
  // In the text form the summary is the first line of the report, so the text up to the first
  // newline is enough.
  EXPECT_EQ("Constats : 0 (erreur 0, avertissement 0, info 0) ; 3 fontes, 3 fichiers, 1 famille\n",
            audited.text.substr(0, audited.text.find('\n') + 1));
  // Unlike the 20-byte file of the Read case, 100 bytes hold the whole directory (12 + 5 * 16 =
  // 92); here it is the tables that are cut short.
  dir.Write("Fam-Book.ttf", MadeFont().Bytes().substr(0, 100));
  audited = Audit(dir);
  EXPECT_TRUE(audited.result.tally.failed);
  EXPECT_TRUE(audited.result.scan.rowErrors);
}

TEST(AuditFormat, ListsEveryFontFileByDefault) {
  TempDir dir;
  // The capital extension must match as well, and the web font is listed by its name although its
  // content is no font. It adds a font and a file to the summary but no family.
  dir.Write("Fam-Regular.OTF", MadeFont().Bytes());
  dir.Write("Fam-Bold.woff2", "not really a web font");
  dir.Write("notes.txt", "not a font");
  const Audited audited = Audit(dir);
  EXPECT_NE(std::string::npos, audited.text.find("; 2 fontes, 2 fichiers, 1 famille\n"))
      << audited.text;
}

TEST(AuditFormat, AFullOutputStopsTheScan) {
  TempDir dir;
  for (const auto& [path, bytes] : FineFamily()) dir.Write(path, bytes);
  ScanRequest request;
  request.directory = dir.path();
  // On Linux each write to this device fails with "no space left". RunAudit is called directly
  // because Audit would read the report back and then remove it.
  request.reportName = "/dev/full";
  QuietHost host;
  const AuditResult result = RunAudit(request, {}, host);
  EXPECT_EQ(ScanResult::Outcome::kStopped, result.scan.outcome);
  EXPECT_EQ((std::vector<std::string>{"Disk full."}), host.stops);
}

TEST(AuditFormat, FaceRecordsStaySmall) {
  // What a face keeps for the family and collection checks, its coverage aside.
  EXPECT_LE(sizeof(AuditFace), 256u);
  // Coverage has a limit of its own, apart from the face record. Both limits are per face and
  // leave out heap memory: 10,000 faces take at most 2.56 MB in face records.
  EXPECT_LE(sizeof(FaceCoverage), 512u);
}

}  // namespace
}  // namespace vz
