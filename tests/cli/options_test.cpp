// SPDX-License-Identifier: MIT
// The command line read into options, in-process: one row per command line.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/record/coverage.h"
#include "scan/record/record_columns.h"
#include "scan/sfnt/layout_lists.h"
#include "scan/sfnt/name_ids.h"

namespace vz {
namespace {

/// ParseOptions over these arguments (the program's name first).
Options Parse(std::vector<std::string> args) {
  // Inserted before any pointer is taken: inserting moves the strings, and pointers into them
  // would no longer hold.
  args.insert(args.begin(), "vezuzada-scan");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The array ends with a null pointer as main's argv does, but the count passed below is that of
  // args, which leaves it out.
  argv.push_back(nullptr);
  // The last argument is the default report path, which the rows show as "out=" when no -o is
  // given.
  return ParseOptions(static_cast<int>(args.size()), argv.data(), "/home/u/RUZOdovav.txt");
}

/// What a scan's options ask for, in one line a row can compare: "dir=" the
/// report's directory or the paths of the rows.
std::string Summary(const Options& o) {
  // Indexed by the numeric value of the request's output format, so the names must stay in the
  // order of that enumeration.
  static const char* const kFormats[] = {"report", "csv", "jsonl", "html"};
  const ScanRequest& r = o.request;
  // The report format fills the single directory and the row formats the list of paths. Both are
  // joined with commas into one field, so three paths read "dir=a.ttf,fonts,b.woff2".
  std::string where = o.directory;
  for (const std::string& p : o.paths) where += (where.empty() ? "" : ",") + p;
  std::string text = "dir=" + where + " out=" + o.output + (o.assumeYes ? " yes" : "") + " " +
                     kFormats[static_cast<int>(r.output)] + (r.listing.recursive ? " -r" : "");
  // The -0 mark appears only beside a list, since the option is refused without --files-from.
  if (!o.filesFrom.empty()) text += " from=" + o.filesFrom + (o.nulSeparated ? " -0" : "");
  if (o.quiet) text += " -q";
  for (const std::string& p : r.listing.patterns) text += " include=" + p;
  // A set of bits in the order of the --tables list: head is 1, os2 is 8 and fvar is 64, so asking
  // for the three gives 73, and layout alone gives 128.
  if (r.record.tables != 0) text += " tables=" + std::to_string(r.record.tables);
  // "all" replaces identifiers given earlier: the row with "1" and then "all" expects no "name=1".
  if (r.record.names.all) text += " names=all";
  // Identifiers keep the order in which they were first asked for, without repeats: "4,designer,4"
  // and then "1" give 4, 9, 1.
  for (const std::uint16_t id : r.record.names.ids) text += " name=" + std::to_string(id);
  if (r.record.coverage) text += " coverage";
  // The flag is tested, not the number of ranges, because --lang and --feature filter too and
  // leave the ranges empty: "has=0ranges". The texts "ab" and "c" together make the one range a to
  // c.
  if (r.record.filter) text += " has=" + std::to_string(r.record.needed.size()) + "ranges";
  // Languages are held as positions in the table of known ones. Repeats and letter case are gone
  // by then: "vi", "EL", "vi" give el, then vi.
  for (const std::uint16_t id : r.record.languages) text += " lang=" + KnownLanguages()[id];
  // Tags are held as 32-bit numbers and turned back into text. They come out in order, not as
  // typed: tnum, smcp, cv1 give cv1, smcp, tnum.
  for (const std::uint32_t tag : r.record.features) text += " feature=" + TagText(tag);
  if (!r.sample.empty()) text += " sample=" + r.sample;
  if (o.audit) {
    const AuditOptions& a = o.auditOptions;
    // The audit has its own JSON Lines flag besides the format of the request. Both are written,
    // so a row fails if the two disagree.
    text += std::string(" audit") + (a.jsonl ? " jsonl" : "") +
            " fail-on=" + std::string(LevelName(a.failOn)) + " checks=";
    std::size_t n = 0;
    for (const CheckInfo& check : Checks()) n += a.checks.Has(check.id) ? 1 : 0;
    text += std::to_string(n);
    // Small selections are spelled out, while larger ones show just their size to keep the rows
    // short. The names follow the order of the table, not of the command line, so
    // "doublons,glyphes-rognes" and then "lecture" read lecture, glyphes-rognes, doublons.
    if (n < 4) {
      for (const CheckInfo& check : Checks())
        if (a.checks.Has(check.id)) text += ":" + std::string(check.name);
    }
  }
  return text;
}

TEST(ParseOptions, ScansAsAsked) {
  // For -o and --format the last value wins, while --include, --tables, --names, --has, --lang,
  // --feature and --checks add up when repeated. A long option may be shortened as long as one
  // option matches: "--form", "--cov".
  const struct {
    // Options end at the first path, so in "d -q" the "-q" is a second path. After "--" even "-d"
    // is a directory, and a lone "-" is a path. In "-yo-" the "-" is the value of -o.
    std::vector<std::string> args;
    // The audit rows count 22 checks by default and 23 with --coverage, which couverture-famille
    // needs. A check named by --skip stays out even when a later --checks names it.
    const char* summary;
  } cases[] = {
      {{"d"}, "dir=d out=/home/u/RUZOdovav.txt report"},
      {{"-y", "-o", "-", "d"}, "dir=d out=- yes report"},
      {{"-yo-", "d"}, "dir=d out=- yes report"},
      {{"--yes", "--output=r.txt", "d"}, "dir=d out=r.txt yes report"},
      {{"-o", "a", "-o", "b", "d"}, "dir=d out=b report"},
      {{"--format", "jsonl", "--format=csv", "d"}, "dir=d out=/home/u/RUZOdovav.txt csv"},
      {{"--form", "csv", "--cov", "d"}, "dir=d out=/home/u/RUZOdovav.txt csv coverage"},
      {{"-r", "--include", "*.TTF", "--include", "*.otf", "d"},
       "dir=d out=/home/u/RUZOdovav.txt report -r include=*.TTF include=*.otf"},
      {{"--format", "csv", "--tables", "head,OS/2", "--tables", "fvar", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv tables=73"},
      {{"--format", "csv", "--names", "4,designer,4", "--names", "1", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv name=4 name=9 name=1"},
      {{"--format", "csv", "--names", "1", "--names", "all", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv names=all"},
      {{"--format", "jsonl", "--has", "ab", "--has", "c", "d"},
       "dir=d out=/home/u/RUZOdovav.txt jsonl has=1ranges"},
      {{"--format", "csv", "--lang", "vi", "--lang", "EL", "--lang=vi", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv has=0ranges lang=el lang=vi"},
      {{"--format", "csv", "--lang", "sr_latn", "--has", "a", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv has=1ranges lang=sr-Latn"},
      {{"--format", "jsonl", "--feature", "tnum", "--feature", "smcp", "--feature", "cv1", "d"},
       "dir=d out=/home/u/RUZOdovav.txt jsonl has=0ranges feature=cv1 feature=smcp feature=tnum"},
      {{"--format", "csv", "--tables", "LAYOUT", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv tables=128"},
      {{"--format", "html", "--coverage", "--sample", "Zz", "--has", "Z", "d"},
       "dir=d out=/home/u/RUZOdovav.txt html coverage has=1ranges sample=Zz"},
      {{"--format", "csv", "a.ttf", "fonts", "b.woff2"},
       "dir=a.ttf,fonts,b.woff2 out=/home/u/RUZOdovav.txt csv"},
      {{"--format", "jsonl", "--files-from", "-", "-0", "-q"},
       "dir= out=/home/u/RUZOdovav.txt jsonl from=- -0 -q"},
      {{"--format", "csv", "--files-from=list.txt", "d"},
       "dir=d out=/home/u/RUZOdovav.txt csv from=list.txt"},
      {{"--quiet", "d"}, "dir=d out=/home/u/RUZOdovav.txt report -q"},
      {{"--format", "csv", "d", "-q"}, "dir=d,-q out=/home/u/RUZOdovav.txt csv"},
      {{"--", "-d"}, "dir=-d out=/home/u/RUZOdovav.txt report"},
      {{"--audit", "d"}, "dir=d out=/home/u/RUZOdovav.txt report audit fail-on=erreur checks=22"},
      {{"--audit", "--coverage", "--format", "jsonl", "--fail-on", "info", "-r", "d"},
       "dir=d out=/home/u/RUZOdovav.txt jsonl -r coverage audit jsonl fail-on=info checks=23"},
      {{"--checks", "doublons,glyphes-rognes", "--checks", "lecture", "--audit", "d"},
       "dir=d out=/home/u/RUZOdovav.txt report audit fail-on=erreur "
       "checks=3:lecture:glyphes-rognes:doublons"},
      {{"--audit", "--skip", "lecture", "--checks", "doublons,lecture", "d"},
       "dir=d out=/home/u/RUZOdovav.txt report audit fail-on=erreur checks=1:doublons"},
      {{"--audit", "--coverage", "--checks", "couverture-famille", "d"},
       "dir=d out=/home/u/RUZOdovav.txt report coverage audit fail-on=erreur "
       "checks=1:couverture-famille"},
      {{"--audit", "--skip", "couverture-famille", "d"},
       "dir=d out=/home/u/RUZOdovav.txt report audit fail-on=erreur checks=22"},
      {{"-"}, "dir=- out=/home/u/RUZOdovav.txt report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    const Options options = Parse(c.args);
    // A command line that was refused ends the test here and shows its problem, since a summary of
    // its options would say nothing useful.
    ASSERT_EQ(Options::Action::kScan, options.action) << options.problem;
    EXPECT_EQ(c.summary, Summary(options));
  }
}

TEST(ParseOptions, UsageErrorsSayWhatIsWrong) {
  // Options are read from the left, and --help or -V ends the reading: "--help --nope" is help,
  // not an error. After a directory, "-V" is just one argument too many.
  const struct {
    // "--h" could be --help or --has, so it counts as unknown. An option at the end of a group, as
    // in "-yo", lacks its value just like a lone "-o". A trailing comma leaves an empty item,
    // which is refused: "head,", "1,".
    std::vector<std::string> args;
    // Whether options go together is judged on the final format, not while reading: "--format csv
    // --has a --format report" is refused although --has came after csv. --coverage goes with the
    // report format, so beside it --tables is the one named.
    Options::Action action;
    // A string rather than a character pointer, because the row for an unknown check builds its
    // message with CheckNames().
    std::string problem;
  } cases[] = {
      {{"--help", "--nope"}, Options::Action::kHelp, ""},
      {{"d", "-V"}, Options::Action::kUsageError, "un seul RÉPERTOIRE est attendu."},
      {{"-V", "d"}, Options::Action::kVersion, ""},
      {{}, Options::Action::kUsageError, "RÉPERTOIRE manque."},
      {{"--format", "csv"},
       Options::Action::kUsageError,
       "CHEMIN manque : un fichier, un répertoire ou --files-from LISTE."},
      {{"--files-from", "-", "d"},
       Options::Action::kUsageError,
       "--files-from demande --format csv, jsonl ou html."},
      {{"--format", "csv", "-0", "d"}, Options::Action::kUsageError, "-0 demande --files-from."},
      {{"a", "b"}, Options::Action::kUsageError, "un seul RÉPERTOIRE est attendu."},
      {{"d", "-o", "r"}, Options::Action::kUsageError, "un seul RÉPERTOIRE est attendu."},
      {{"--nope", "d"}, Options::Action::kUsageError, "option inconnue « --nope »."},
      {{"-x", "d"}, Options::Action::kUsageError, "option inconnue « x »."},
      {{"--h", "d"}, Options::Action::kUsageError, "option inconnue « --h »."},
      {{"-o"}, Options::Action::kUsageError, "l'option « -o » attend une valeur."},
      {{"-yo"}, Options::Action::kUsageError, "l'option « -o » attend une valeur."},
      {{"--output"}, Options::Action::kUsageError, "l'option « --output » attend une valeur."},
      {{"--format"}, Options::Action::kUsageError, "l'option « --format » attend une valeur."},
      {{"--yes=1", "d"},
       Options::Action::kUsageError,
       "l'option « --yes » ne prend pas de valeur."},
      {{"--coverage=x", "d"},
       Options::Action::kUsageError,
       "l'option « --coverage » ne prend pas de valeur."},
      {{"--format", "xml", "d"},
       Options::Action::kUsageError,
       "format inconnu (report, csv, jsonl ou html)."},
      {{"--format", "csv", "--tables", "glyf", "d"},
       Options::Action::kUsageError,
       "--tables : head, hhea, maxp, os2, post, vhea, fvar, layout."},
      {{"--format", "csv", "--tables", "head,", "d"},
       Options::Action::kUsageError,
       "--tables : head, hhea, maxp, os2, post, vhea, fvar, layout."},
      {{"--format", "csv", "--names", "1,", "d"},
       Options::Action::kUsageError,
       "--names : « all », ou des identifiants (0 à 65535) ou noms OpenType (copyright, "
       "fullName, designer...) séparés par des virgules."},
      {{"--format", "csv", "--has", "caf\xE9", "d"},
       Options::Action::kUsageError,
       "--has : le TEXTE n'est pas en UTF-8."},
      {{"--format", "csv", "--has", " \t", "d"},
       Options::Action::kUsageError,
       "--has : le TEXTE n'a aucun caractère à chercher."},
      {{"--format", "csv", "--lang", "english", "d"},
       Options::Action::kUsageError,
       "--lang : langue inconnue « english » ; les plus proches : el, en, es, gl, gsw."},
      {{"--format", "csv", "--lang", "fr-CA", "d"},
       Options::Action::kUsageError,
       "--lang : langue inconnue « fr-CA » ; les plus proches : ar, ca, fa, fr, lrc."},
      {{"--format", "csv", "--feature", "smcps", "d"},
       Options::Action::kUsageError,
       "--feature : une étiquette OpenType de 1 à 4 caractères ASCII visibles (smcp, onum, "
       "tnum, liga...)."},
      {{"--lang", "vi", "d"},
       Options::Action::kUsageError,
       "--lang demande --format csv, jsonl ou html."},
      {{"--feature", "smcp", "d"},
       Options::Action::kUsageError,
       "--feature demande --format csv, jsonl ou html."},
      {{"--coverage", "--tables", "head", "d"},
       Options::Action::kUsageError,
       "--tables demande --format csv, jsonl ou html."},
      {{"--format", "csv", "--has", "a", "--format", "report", "d"},
       Options::Action::kUsageError,
       "--has demande --format csv, jsonl ou html."},
      {{"--sample", "Zz", "--format", "csv", "d"},
       Options::Action::kUsageError,
       "--sample demande --format html."},
      {{"--format", "html", "--sample", "caf\xE9", "d"},
       Options::Action::kUsageError,
       "--sample : le TEXTE n'est pas en UTF-8."},
      {{"--format", "html", "--sample", " ", "d"},
       Options::Action::kUsageError,
       "--sample : le TEXTE n'a aucun caractère à montrer."},
      {{"--audit", "--format", "csv", "d"},
       Options::Action::kUsageError,
       "--audit s'écrit en texte, ou en JSON Lines avec --format jsonl."},
      {{"--audit", "--format", "html", "d"},
       Options::Action::kUsageError,
       "--audit s'écrit en texte, ou en JSON Lines avec --format jsonl."},
      {{"--audit", "--format", "jsonl", "--tables", "head", "d"},
       Options::Action::kUsageError,
       "--tables ne va pas avec --audit."},
      {{"--audit", "--names", "1", "d"},
       Options::Action::kUsageError,
       "--names ne va pas avec --audit."},
      {{"--audit", "--feature", "smcp", "d"},
       Options::Action::kUsageError,
       "--feature ne va pas avec --audit."},
      {{"--has", "a", "--audit", "d"},
       Options::Action::kUsageError,
       "--has ne va pas avec --audit."},
      {{"--fail-on", "erreur", "d"}, Options::Action::kUsageError, "--fail-on demande --audit."},
      {{"--format", "csv", "--skip", "doublons", "d"},
       Options::Action::kUsageError,
       "--skip demande --audit."},
      {{"--audit", "--fail-on", "warning", "d"},
       Options::Action::kUsageError,
       "--fail-on : erreur, avertissement ou info."},
      {{"--audit", "--checks", "doublons,clipped", "d"},
       Options::Action::kUsageError,
       "--checks : « clipped » n'est pas une vérification (" + CheckNames() + ")."},
      {{"--audit", "--checks", "couverture-famille", "d"},
       Options::Action::kUsageError,
       "couverture-famille demande --coverage."},
      // The directory is missing before the format is wrong.
      {{"--names", "all"}, Options::Action::kUsageError, "RÉPERTOIRE manque."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const Options options = Parse(c.args);
    // Both values are checked without stopping, so a wrong row shows its action and its message
    // together and the rows after it still run.
    EXPECT_EQ(c.action, options.action);
    EXPECT_EQ(c.problem, options.problem);
  }
}

// The lists of the help and of the usage errors come from the tables that the
// code reads: every table and every named ID is offered.
TEST(ParseOptions, HelpNamesEveryTable) {
  const std::string help = HelpText();
  EXPECT_EQ(0u, help.find(UsageText() + "\n"));
  // No table is called "x", so the message lists the names that would be accepted.
  const Options error = Parse({"--format", "csv", "--tables", "x", "d"});
  for (const ExtraTable& table : ExtraTables()) {
    // The alias is the name offered where a table has one. The message lists "os2", for instance,
    // though the tag "OS/2" is accepted as well.
    const std::string name = table.alias != nullptr ? table.alias : table.tag;
    EXPECT_NE(std::string::npos, help.find(name)) << name;
    EXPECT_NE(std::string::npos, error.problem.find(name)) << name;
    // Being listed is not enough: the name must also be accepted when given back to the option.
    EXPECT_EQ(Options::Action::kScan, Parse({"--format", "csv", "--tables", name, "d"}).action);
  }
  for (const NamedId& named : kNamedIds) {
    // The names are tried on the command line and not looked up in the help text, which the range
    // below covers by number.
    EXPECT_EQ(Options::Action::kScan, Parse({"--format", "csv", "--names", named.name, "d"}).action)
        << named.name;
  }
  // The space after 25 is part of the search, so that a longer number starting with 25 would not
  // match.
  EXPECT_NE(std::string::npos, help.find("les identifiants 0 à 25 "));
  for (const CheckInfo& check : Checks()) {
    // --coverage goes with each check because couverture-famille is refused without it; the others
    // accept it too.
    EXPECT_EQ(Options::Action::kScan,
              Parse({"--audit", "--coverage", "--checks", std::string(check.name), "d"}).action)
        << check.name;
  }
}

}  // namespace
}  // namespace vz
