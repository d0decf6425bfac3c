// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "scan/record/coverage.h"
#include "scan/record/record_columns.h"
#include "scan/sfnt/layout_lists.h"
#include "scan/sfnt/name_ids.h"

namespace vz {
namespace {

/// Which formats an option belongs to; with another it is a usage error.
enum class Formats : std::uint8_t {
  // Options of this kind leave no trace in GivenOptions, so ParseOptions makes no format check on
  // them.
  kAll,
  // The audit gets past the ParseOptions check on these as well. ChooseAudit then refuses
  // --tables, --names, --has, --lang and --feature by itself, and leaves --files-from, --null and
  // --coverage usable.
  kRows,   ///< csv, jsonl and html: the options of the rows
  kPage,   ///< html only
  kAudit,  ///< --audit only
};

/// One option of the command: its names, whether it takes a value, the
/// formats it belongs to, and what it does.
struct OptionRule {
  // Given to getopt_long as it stands, and put after "--" in the usage errors about formats.
  const char* name;  ///< the long name, without "--"
  // Also the key that getopt returns for the option. The digit '0' of --null is a real letter
  // here, unlike the value 0, which makes KeyOf number the rule by its position.
  char letter;       ///< the short name, or 0 for none
  // Drives both the long option's argument kind and the ":" after its short letter. When it is
  // false there is no value to read, so the rule's function must ignore its first parameter.
  bool takesValue;
  // Compared with the chosen format once all options are read, so "--tables head --format csv" is
  // as good as the reverse order.
  Formats formats;
  /// Applies the option; gives a usage problem, or "" when all is well.
  std::string (*apply)(const char* value, Options& options);
};

// Matches the name exactly, case included. A repeated --format replaces the earlier one, and an
// unknown name leaves the output as it was.
std::string SetFormat(const char* value, Options& options) {
  const std::string_view name = value;
  ScanRequest::Output& output = options.request.output;
  if (name == "report") {
    output = ScanRequest::Output::kReport;
  } else if (name == "csv") {
    output = ScanRequest::Output::kCsv;
  } else if (name == "jsonl") {
    output = ScanRequest::Output::kJsonl;
  } else if (name == "html") {
    output = ScanRequest::Output::kHtml;
  } else {
    return "format inconnu (report, csv, jsonl ou html).";
  }
  return {};
}

std::string AddTables(const char* value, Options& options) {
  // Parsed into a local mask first, so a bad list changes nothing in the options. The result is
  // OR-ed into the request: repeated --tables add up, and a mask that is not 0 is how ChooseAudit
  // sees that the option was given.
  unsigned tables = 0;
  if (!ParseTableList(value, &tables)) return "--tables : " + TableNames(", ") + ".";
  options.request.record.tables |= tables;
  return {};
}

/// "copyright, fullName, designer": the OpenType names of these IDs.
std::string NameExamples(std::initializer_list<std::uint16_t> ids, std::string_view separator) {
  std::string text;
  for (const std::uint16_t id : ids) {
    if (!text.empty()) text += separator;
    text += NameIdName(id);
  }
  return text;
}

std::string AddNames(const char* value, Options& options) {
  // A local list keeps a malformed value from leaving half of its names in the request.
  NameIdList names;
  if (!ParseNameIdList(value, &names)) {
    return "--names : « all », ou des identifiants (0 à 65535) ou noms OpenType (" +
           NameExamples({0, 4, 9}, ", ") + "...) séparés par des virgules.";
  }
  NameIdList& kept = options.request.record.names;
  // Once "all" is asked for, a later list cannot take it back. IDs may still gather beside it
  // until ParseOptions clears them at the end, so the order of "all" and plain IDs does not
  // matter.
  kept.all = kept.all || names.all;
  for (const std::uint16_t id : names.ids) {
    // The IDs stay in the order they were first named, without duplicates: 9, 4, 9 leaves 9, 4.
    // The list is not sorted, hence the linear search, unlike the lists of languages and features.
    if (std::find(kept.ids.begin(), kept.ids.end(), id) == kept.ids.end()) kept.ids.push_back(id);
  }
  return {};
}

std::string AddNeededText(const char* value, Options& options) {
  std::vector<CodeRange> needed;
  if (!ParseNeededText(value, &needed)) return "--has : le TEXTE n'est pas en UTF-8.";
  // A text that yields no character would make a filter that asks for nothing, so it is refused
  // rather than ignored.
  if (needed.empty()) return "--has : le TEXTE n'a aucun caractère à chercher.";
  std::vector<CodeRange>& kept = options.request.record.needed;
  // Repeated --has add up: a font must have the characters of all the texts. The appended ranges
  // may overlap the kept ones or come before them, which is why the whole list is normalized after
  // each addition.
  kept.insert(kept.end(), needed.begin(), needed.end());
  NormalizeRanges(&kept);
  // Shared by --has, --lang and --feature: any one of them turns filtering on, and nothing in the
  // option reading turns it off again.
  options.request.record.filter = true;
  return {};
}

std::string AddLanguage(const char* value, Options& options) {
  // A negative result means an unknown language, so it must be tested before the number is
  // narrowed to 16 bits below.
  const int found = FindLanguage(value);
  if (found < 0) {
    std::string nearest;
    for (const std::string& tag : NearestLanguages(value)) {
      if (!nearest.empty()) nearest += ", ";
      nearest += tag;
    }
    return "--lang : langue inconnue « " + std::string(value) +
           " » ; les plus proches : " + nearest + ".";
  }
  std::vector<std::uint16_t>& kept = options.request.record.languages;
  const auto id = static_cast<std::uint16_t>(found);
  // The list stays sorted and free of duplicates, which the binary search itself relies on. With 7
  // kept, adding 3 gives 3, 7, and adding 7 again changes nothing. An append at the end would
  // break the search for the next --lang.
  if (!std::binary_search(kept.begin(), kept.end(), id))
    kept.insert(std::upper_bound(kept.begin(), kept.end(), id), id);
  options.request.record.filter = true;
  return {};
}

std::string AddFeature(const char* value, Options& options) {
  TagValue tag = 0;
  if (!ParseTag(value, &tag)) {
    return "--feature : une étiquette OpenType de 1 à 4 caractères ASCII visibles "
           "(smcp, onum, tnum, liga...).";
  }
  std::vector<std::uint32_t>& kept = options.request.record.features;
  // Same rule as for the languages: sorted by tag value, no duplicates, and the insertion point
  // found by upper_bound keeps it so.
  if (!std::binary_search(kept.begin(), kept.end(), tag))
    kept.insert(std::upper_bound(kept.begin(), kept.end(), tag), tag);
  options.request.record.filter = true;
  return {};
}

std::string SetSample(const char* value, Options& options) {
  // The ranges serve just to check the text. The request keeps the text as typed, since the order
  // and repetition of its characters matter when it is drawn, and a later --sample replaces an
  // earlier one.
  std::vector<CodeRange> characters;
  if (!ParseNeededText(value, &characters)) return "--sample : le TEXTE n'est pas en UTF-8.";
  if (characters.empty()) return "--sample : le TEXTE n'a aucun caractère à montrer.";
  options.request.sample = value;
  return {};
}

std::string SetFailOn(const char* value, Options& options) {
  // The level is written straight into the audit's options, even when --audit has not been seen
  // yet. ParseOptions refuses the command afterwards if it never comes.
  if (!ParseLevel(value, &options.auditOptions.failOn)) {
    return "--fail-on : erreur, avertissement ou info.";
  }
  return {};
}

/// Adds the checks of a --checks or --skip list to `named`.
std::string NameChecks(std::string_view option, const char* value, CheckSet& named) {
  // The whole list is parsed before the first check is set, so an unknown name leaves the set
  // untouched.
  std::vector<CheckId> ids;
  std::string unknown;
  if (!ParseCheckList(value, &ids, &unknown)) {
    return std::string(option) + " : « " + unknown + " » n'est pas une vérification (" +
           CheckNames() + ").";
  }
  // Checks are added and none is cleared, so repeated lists add up: --checks with one name, given
  // twice with different names, selects both.
  for (const CheckId id : ids) named.Set(id, true);
  return {};
}

// The single table that getopt's long list, its letters and the lookups are built from; a new row
// is enough for the option to be parsed, but UsageText and HelpText are written by hand. Letters
// must differ, because RuleOfKey takes the first match. getopt_long also accepts unambiguous
// beginnings of long names, so a new name can make a shorter form ambiguous that worked before.
// The lambdas capture nothing, which lets them convert to the plain function pointer.
constexpr OptionRule kRules[] = {
    {"yes", 'y', false, Formats::kAll,
     [](const char*, Options& o) {
       o.assumeYes = true;
       return std::string();
     }},
    {"output", 'o', true, Formats::kAll,
     [](const char* value, Options& o) {
       o.output = value;
       return std::string();
     }},
    {"help", 'h', false, Formats::kAll,
     [](const char*, Options& o) {
       // ReadOptions stops as soon as the action is no longer kScan, so --help needs no directory
       // and what follows it is not looked at.
       o.action = Options::Action::kHelp;
       return std::string();
     }},
    {"version", 'V', false, Formats::kAll,
     [](const char*, Options& o) {
       o.action = Options::Action::kVersion;
       return std::string();
     }},
    {"format", 0, true, Formats::kAll, SetFormat},
    {"recursive", 'r', false, Formats::kAll,
     [](const char*, Options& o) {
       o.request.listing.recursive = true;
       return std::string();
     }},
    {"include", 0, true, Formats::kAll,
     [](const char* value, Options& o) {
       // Patterns add up over repeated options, in the order given.
       o.request.listing.patterns.emplace_back(value);
       return std::string();
     }},
    {"tables", 0, true, Formats::kRows, AddTables},
    {"names", 0, true, Formats::kRows, AddNames},
    {"coverage", 0, false, Formats::kRows,
     [](const char*, Options& o) {
       // Used twice: as columns of the rows, and by ChooseAudit to allow the check of family
       // coverage.
       o.request.record.coverage = true;
       return std::string();
     }},
    {"has", 0, true, Formats::kRows, AddNeededText},
    {"lang", 0, true, Formats::kRows, AddLanguage},
    {"feature", 0, true, Formats::kRows, AddFeature},
    {"sample", 0, true, Formats::kPage, SetSample},
    {"files-from", 0, true, Formats::kRows,
     [](const char* value, Options& o) {
       o.filesFrom = value;
       return std::string();
     }},
    {"null", '0', false, Formats::kRows,
     [](const char*, Options& o) {
       // Has no effect without a list, so ParseOptions requires --files-from beside it, in either
       // order.
       o.nulSeparated = true;
       return std::string();
     }},
    {"quiet", 'q', false, Formats::kAll,
     [](const char*, Options& o) {
       o.quiet = true;
       return std::string();
     }},
    {"audit", 0, false, Formats::kAll,
     [](const char*, Options& o) {
       // Belongs to all formats here because ChooseAudit makes the finer check that the format is
       // text or jsonl.
       o.audit = true;
       return std::string();
     }},
    {"fail-on", 0, true, Formats::kAudit, SetFailOn},
    {"checks", 0, true, Formats::kAudit,
     [](const char* value, Options& o) { return NameChecks("--checks", value, o.checksNamed); }},
    {"skip", 0, true, Formats::kAudit,
     [](const char* value, Options& o) { return NameChecks("--skip", value, o.checksSkipped); }},
};

/// getopt's value for a rule: its letter, else a number past every byte.
int KeyOf(std::size_t rule) {
  // A char is below 256, so the two kinds of key cannot meet. --format has no letter and stands at
  // index 4, so its key is 260, while --recursive has 'r'. No key is 0, -1, ':' or '?', values
  // that getopt uses for its own answers.
  return kRules[rule].letter != 0 ? kRules[rule].letter : 256 + static_cast<int>(rule);
}

// Gives null for a key of no rule. ReadOptions relies on that to tell an unknown option from a
// known one used wrongly.
const OptionRule* RuleOfKey(int key) {
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    if (KeyOf(i) == key) return &kRules[i];
  }
  return nullptr;
}

// Starts from fresh options: whatever was parsed before the problem is dropped, and just the
// action and the message are filled in.
Options UsageError(std::string problem) {
  Options options;
  options.action = Options::Action::kUsageError;
  options.problem = std::move(problem);
  return options;
}

/// The option that getopt does not know, as it names it: a letter, or the
/// element of an unknown long option.
std::string UnknownOption(char* const argv[]) {
  // getopt leaves the letter in optopt for a short option, and 0 for an unknown long one. In "-rx"
  // this names x alone, not the whole element.
  if (optopt != 0) return std::string(1, static_cast<char>(optopt));
  // For a long option, optind has already moved past the element, hence the one before it. The
  // test keeps the index from going below 0.
  return optind > 0 ? argv[optind - 1] : "";
}

/// The element that getopt stopped at, the value of a long option left out.
std::string_view LastElement(char* const argv[]) {
  const std::string_view typed = optind > 0 ? argv[optind - 1] : "";
  // "--quiet=1" gives "--quiet". Without "=", find returns npos and substr keeps the whole
  // element. The view points into argv or a literal, so it outlives this function.
  return typed.substr(0, typed.find('='));
}

/// The option whose value is missing (always the last element), as typed.
std::string OptionWithoutValue(char* const argv[]) {
  const std::string_view typed = LastElement(argv);
  // A long option is shown as typed. Short options may be grouped, so for "-ro" the letter in
  // optopt is used and the message names "-o".
  if (typed.substr(0, 2) == "--") return std::string(typed);
  return "-" + std::string(1, static_cast<char>(optopt));
}

/// The last option given that belongs to the rows, to the page, to the
/// audit, as "--name".
struct GivenOptions {
  // Each string is empty until an option of its kind is read. They exist for the messages of
  // ParseOptions, which need one name and not the full list.
  std::string rows, page, audit;
};

/// Reads the options up to the first argument that is not one. False when
/// the reading stops at an action or a usage error, which `options` holds.
/// `given` holds the last options given of the rows, of the page and of the
/// audit.
bool ReadOptions(int argc, char* const argv[], Options& options, GivenOptions* given) {
  std::vector<option> longOptions;
  // Because of the "+", an option typed after the first path is taken as a path: "DIR -y" is two
  // operands. The ":" makes getopt answer ':' for a missing value, where it would otherwise answer
  // '?' as for an unknown option.
  std::string letters = "+:";  // stop at the first operand; report a missing value
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    const OptionRule& rule = kRules[i];
    // With a null flag pointer getopt_long returns the last field, so the long and short forms of
    // an option arrive with the same key.
    longOptions.push_back(
        {rule.name, rule.takesValue ? required_argument : no_argument, nullptr, KeyOf(i)});
    // "yes" adds "y" and "output" adds "o:". Rules without a letter add nothing and can be reached
    // by their long name alone.
    if (rule.letter != 0) letters += std::string(1, rule.letter) + (rule.takesValue ? ":" : "");
  }
  // getopt_long finds the end of the array by this row of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  optind = 0;  // getopt starts afresh at every call
  // Silences getopt's own English messages; the problems are worded below instead.
  opterr = 0;
  for (int key;
       (key = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (key == ':') {
      options = UsageError("l'option « " + OptionWithoutValue(argv) + " » attend une valeur.");
      return false;
    }
    // optopt tells the two cases apart. It holds the key of a known option, such as 'q' for
    // "--quiet=1", or else 0 or a letter that no rule has.
    if (key == '?') {
      // A known option here is a long one given a value it does not take.
      options = RuleOfKey(optopt) != nullptr
                    ? UsageError("l'option « " + std::string(LastElement(argv)) +
                                 " » ne prend pas de valeur.")
                    : UsageError("option inconnue « " + UnknownOption(argv) + " ».");
      return false;
    }
    // Not null here: the keys left after ':' and '?' all come from the table.
    const OptionRule* rule = RuleOfKey(key);
    // Options are applied in the order typed and the first problem ends the reading, so later
    // mistakes are not reported.
    if (std::string problem = rule->apply(optarg, options); !problem.empty()) {
      options = UsageError(std::move(problem));
      return false;
    }
    // The order typed decides here as well: "-h --format xyz" shows the help, while "--format xyz
    // -h" is a usage error.
    if (options.action != Options::Action::kScan) return false;
    if (rule->formats == Formats::kRows) given->rows = std::string("--") + rule->name;
    if (rule->formats == Formats::kPage) given->page = std::string("--") + rule->name;
    if (rule->formats == Formats::kAudit) given->audit = std::string("--") + rule->name;
  }
  return true;
}

/// The patterns of every font file: "*.ttf *.otf ...".
std::string PatternList() {
  std::string list;
  for (const std::string& pattern : FontFilePatterns()) list += (list.empty() ? "" : " ") + pattern;
  return list;
}

/// Checks the options of an audit and fills in its AuditOptions; gives a
/// usage problem, or "". The audit lists the entries as csv and jsonl do.
std::string ChooseAudit(Options& options) {
  const ScanRequest& request = options.request;
  // kReport stands for the audit's text form: --audit with the report format does not write the
  // metrics report.
  if (request.output != ScanRequest::Output::kReport &&
      request.output != ScanRequest::Output::kJsonl) {
    return "--audit s'écrit en texte, ou en JSON Lines avec --format jsonl.";
  }
  const RecordOptions& record = request.record;
  // The first match in this list is the one named, whatever the order typed: "--lang vi --tables
  // head" complains of --tables.
  for (const auto& [given, name] : {std::pair{record.tables != 0, "--tables"},
                                    {record.names.all || !record.names.ids.empty(), "--names"},
                                    {!record.needed.empty(), "--has"},
                                    {!record.languages.empty(), "--lang"},
                                    {!record.features.empty(), "--feature"}}) {
    if (given) return std::string(name) + " ne va pas avec --audit.";
  }
  const bool coverage = record.coverage;
  // Naming the check explicitly without its data is an error. When no check is named, the choice
  // of the default set below takes the coverage into account instead, and skipping the check needs
  // no --coverage.
  if (!coverage && options.checksNamed.Has(CheckId::kFamilyCoverage)) {
    return std::string(InfoOf(CheckId::kFamilyCoverage).name) + " demande --coverage.";
  }
  AuditOptions& audit = options.auditOptions;
  audit.jsonl = request.output == ScanRequest::Output::kJsonl;
  audit.coverage = coverage;
  // An empty --checks set means that the option was not given, so the default set is used.
  audit.checks = options.checksNamed.Any() ? options.checksNamed : CheckSet::All(coverage);
  // Done after the choice above, so --skip wins over --checks when both name the same check.
  for (const CheckInfo& check : Checks()) {
    if (options.checksSkipped.Has(check.id)) audit.checks.Set(check.id, false);
  }
  return {};
}

}  // namespace

// Works in three steps: read the options, check how they combine, then fill in the operands. The
// combinations must wait until the end because a later option can still make an earlier one valid.
// The first check that fails decides the message.
Options ParseOptions(int argc, char* const argv[], std::string_view defaultOutput) {
  Options options;
  // Set before the reading, so that --output can replace it.
  options.output = defaultOutput;
  GivenOptions given;
  // Help, version and usage errors leave here, before the operands are counted.
  if (!ReadOptions(argc, argv, options, &given)) return options;
  // The report takes one directory; the rows and the audit take paths.
  const bool report = options.request.output == ScanRequest::Output::kReport && !options.audit;
  // getopt stopped at the first operand, so argc - optind counts them: "vezuzada-scan -y DIR" has
  // argc 3 and optind 2, which makes 1.
  if (report && argc - optind != 1) {
    return UsageError(argc == optind ? "RÉPERTOIRE manque." : "un seul RÉPERTOIRE est attendu.");
  }
  // The audit branch comes first, so the two tests after it concern commands without --audit, and
  // ChooseAudit has the last word on row options.
  if (options.audit) {
    if (std::string problem = ChooseAudit(options); !problem.empty()) return UsageError(problem);
  } else if (!given.audit.empty()) {
    return UsageError(given.audit + " demande --audit.");
  } else if (!given.rows.empty() && report) {
    return UsageError(given.rows + " demande --format csv, jsonl ou html.");
  }
  // Reached without operands just by the rows and the audit, as the report has already required
  // its directory. A list of files is enough on its own.
  if (argc == optind && options.filesFrom.empty()) {
    return UsageError("CHEMIN manque : un fichier, un répertoire ou --files-from LISTE.");
  }
  if (options.nulSeparated && options.filesFrom.empty()) {
    return UsageError("-0 demande --files-from.");
  }
  // Also refuses --sample with --audit, since ChooseAudit has by then ruled out the html format.
  if (!given.page.empty() && options.request.output != ScanRequest::Output::kHtml) {
    return UsageError(given.page + " demande --format html.");
  }
  // "all" covers the single IDs gathered beside it, so the request carries one or the other.
  if (options.request.record.names.all) options.request.record.names.ids.clear();
  // The operands go to one place or the other: directory for the report, paths for the rows and
  // the audit. The paths may be empty when --files-from is given.
  if (report) {
    options.directory = argv[optind];
  } else {
    options.paths.assign(argv + optind, argv + argc);
  }
  return options;
}

std::string TableNames(std::string_view separator) {
  std::string names;
  for (const ExtraTable& table : ExtraTables()) {
    if (!names.empty()) names += separator;
    // An alias takes the place of the tag. Without one the tag is shown in lower case.
    if (table.alias != nullptr) {
      names += table.alias;
    } else {
      for (const char* c = table.tag; *c != '\0'; ++c) {
        // Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97). Digits
        // and signs pass unchanged, and the locale plays no part.
        names += *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c + 32) : *c;
      }
    }
  }
  return names;
}

std::string UsageText() {
  // Not derived from kRules: a new or renamed option has to be entered here and in HelpText by
  // hand.
  return "Usage : vezuzada-scan [--format report|csv|jsonl|html] [-r|--recursive]\n"
         "                      [--include MOTIF]... [--tables LISTE] [--names LISTE]\n"
         "                      [--coverage] [--has TEXTE]... [--lang LANGUE]...\n"
         "                      [--feature ÉTIQUETTE]... [--sample TEXTE]\n"
         "                      [-q|--quiet] [-y|--yes] [-o|--output RAPPORT] RÉPERTOIRE\n"
         "       vezuzada-scan --format csv|jsonl|html [OPTION]... [--files-from LISTE [-0]]\n"
         "                      [CHEMIN]...\n"
         "       vezuzada-scan --audit [--format jsonl] [--fail-on NIVEAU] [--checks LISTE]\n"
         "                      [--skip LISTE] [OPTION]... [--files-from LISTE [-0]]\n"
         "                      [CHEMIN]...\n";
}

std::string HelpText() {
  // The help announces the range "0 à N" with N taken from the last entry, so kNamedIds has to end
  // with its highest ID.
  const std::span<const NamedId> named = kNamedIds;
  // The std::string on the left makes the chain of + legal, since two literals cannot be added.
  // Neighbouring literals without a + are joined first. Patterns, table names and name examples
  // are inserted from the functions that know them, so those parts follow the lists.
  return UsageText() + "\n" +
         "Écrit le rapport des métriques des fontes TrueType (*.ttf) de RÉPERTOIRE :\n"
         "une ligne par fichier, des cellules terminées par « | ». Chaque « | », retour\n"
         "chariot ou saut de ligne d'un nom de fichier, d'une chaîne de la fonte ou de\n"
         "l'identifiant du fabricant y est écrit « \\ ».\n"
         "\n"
         "En csv, jsonl et html, les CHEMINs sont des fichiers et des répertoires mêlés :\n"
         "un fichier nommé est lu quel que soit son nom, un chemin qui ne mène nulle\n"
         "part a sa ligne avec l'Erreur ; une ligne finale sur la sortie d'erreur compte\n"
         "les fontes écrites, les fichiers lus et les lignes avec une Erreur.\n"
         "\n"
         "  -o, --output RAPPORT  le fichier du rapport (par défaut ~/RUZOdovav.txt) ;\n"
         "                        « - » écrit le rapport sur la sortie standard\n"
         "  -y, --yes             remplace un rapport existant sans poser la question\n"
         "      --format FORMAT   report (par défaut) : le rapport des métriques ;\n"
         "                        csv : RFC 4180, UTF-8, virgules, une ligne d'en-tête ;\n"
         "                        jsonl : un objet JSON par ligne ; une ligne par fonte,\n"
         "                        une par membre d'une collection (ttcf), avec les colonnes\n"
         "                        du rapport et Chemin, Index, Erreur ;\n"
         "                        html : le catalogue, une page autonome, une entrée par\n"
         "                        fonte dessinée de ses propres contours, ses métriques\n"
         "                        par-dessus ; tri, filtres, familles ; les fichiers WOFF\n"
         "                        et WOFF2 se lisent comme les fontes qu'ils contiennent\n"
         "  -r, --recursive       parcourt aussi les sous-répertoires (les liens vers\n"
         "                        des répertoires ne sont pas suivis) ; la cellule du nom\n"
         "                        tient alors le chemin relatif à RÉPERTOIRE\n"
         "      --include MOTIF   liste les entrées dont le nom correspond au MOTIF\n"
         "                        (* ? [...], casse ASCII ignorée) ; répétable ;\n"
         "                        par défaut « *.ttf » pour report ; pour les autres,\n"
         "                        tout fichier de fonte :\n"
         "                        " +
         PatternList() +
         "\n"
         "      --tables LISTE    csv, jsonl, html : ajoute les champs des tables de la\n"
         "                        LISTE (" +
         TableNames(",") +
         "),\n"
         "                        « head.unitsPerEm »...\n"
         "                        fontRevision et italicAngle (16.16) en décimal exact\n"
         "                        (1.5, -12.0) ; un champ absent de la table est vide ;\n"
         "                        fvar : fvar.axes « wght 100:400:900 » et fvar.instances ;\n"
         "                        layout : layout.scripts, layout.features et\n"
         "                        layout.languages, les étiquettes de GSUB et GPOS\n"
         "                        (« DFLT latn », « kern liga smcp », « latn:TRK »)\n"
         "      --names LISTE     csv, jsonl, html : ajoute des chaînes de la table name,\n"
         "                        « name.<nom OpenType> » : LISTE d'identifiants ou de noms\n"
         "                        (" +
         NameExamples({0, 4, 9, 11, 13}, ",") +
         ",256...),\n"
         "                        ou « all » : les identifiants 0 à " +
         std::to_string(named.back().id) +
         " et « name.other »\n"
         "                        (« 256=Weight;257=Width ») ; même choix d'enregistrement\n"
         "                        que le rapport\n"
         "      --coverage        csv, jsonl, html : ajoute cmap.characters (caractères\n"
         "                        associés à un glyphe), cmap.scripts (« Latn:840 Zyyy:310 »)\n"
         "                        et cmap.languages (langues dont toutes les lettres\n"
         "                        CLDR sont là : « de en fr »)\n"
         "      --has TEXTE       csv, jsonl, html : seules les fontes qui ont tous les\n"
         "                        caractères du TEXTE (UTF-8 ; espaces et caractères de\n"
         "                        contrôle ignorés) ont une ligne\n"
         "      --lang LANGUE     csv, jsonl, html : seules les fontes dont cmap.languages\n"
         "                        porte LANGUE (étiquette BCP 47 : vi, tr, sr-Latn) ont\n"
         "                        une ligne ; répétable\n"
         "      --feature ÉTIQUETTE  csv, jsonl, html : seules les fontes dont GSUB ou\n"
         "                        GPOS a la fonctionnalité (smcp, onum, tnum, liga) ont\n"
         "                        une ligne ; répétable\n"
         "      --files-from LISTE  csv, jsonl, html : lit aussi les chemins de LISTE\n"
         "                        (« - » : l'entrée standard), un par ligne\n"
         "  -0, --null            avec --files-from : chemins séparés par des octets NUL\n"
         "                        (find ... -print0)\n"
         "  -q, --quiet           ni textes d'état, ni progression, ni ligne finale ;\n"
         "                        les erreurs restent\n"
         "      --sample TEXTE    html : le texte dessiné dans chaque fonte ; par défaut\n"
         "                        sa chaîne d'exemple (nom 19), sinon des lettres d'une\n"
         "                        langue qu'elle couvre\n"
         "      --audit           audite la collection : métriques des familles, glyphes\n"
         "                        rognés, styles, noms PostScript, droits d'incorporation,\n"
         "                        doublons, conflits de versions ; un constat par ligne,\n"
         "                        en français, ou en JSON Lines avec --format jsonl ;\n"
         "                        avec --coverage, la couverture des familles aussi\n"
         "      --fail-on NIVEAU  avec --audit : code de sortie 5 dès un constat de ce\n"
         "                        niveau ou d'un plus grave (erreur par défaut,\n"
         "                        avertissement, info)\n"
         "      --checks LISTE    avec --audit : ces vérifications seulement\n"
         "                        (identifiants séparés par des virgules : glyphes-rognes,\n"
         "                        doublons... ; voir vezuzada-scan(1))\n"
         "      --skip LISTE      avec --audit : toutes les vérifications sauf celles-ci\n"
         "  -h, --help            affiche cette aide\n"
         "  -V, --version         affiche la version\n"
         "\n"
         "Exemples :\n"
         "  vezuzada-scan --format csv -r --has 'Tiếng Việt' -o - /usr/share/fonts\n"
         "  vezuzada-scan --format csv -o - a.ttf b.woff2 /usr/share/fonts/truetype\n"
         "  find /usr/share/fonts -name '*.otf' -print0 |\n"
         "      vezuzada-scan --format jsonl --files-from - -0 -q -o -\n"
         "  vezuzada-scan --format csv -r --lang vi --feature smcp -o - /usr/share/fonts\n"
         "  vezuzada-scan --format jsonl --coverage -o - /usr/share/fonts/truetype/dejavu\n"
         "  vezuzada-scan --format csv --names designer,designerURL,license -o - .\n"
         "  vezuzada-scan --format csv --tables head,os2,fvar -y -o fontes.csv .\n"
         "  vezuzada-scan --format html -r --coverage -o catalogue.html /usr/share/fonts\n"
         "  vezuzada-scan --audit -r -o - /usr/share/fonts\n"
         "\n"
         "Codes de sortie : 0 rapport terminé, 1 exploration arrêtée par une erreur\n"
         "d'entrée-sortie, 2 arguments ou répertoire incorrects, 3 rapport existant\n"
         "non remplacé, 4 (csv, jsonl, html) exploration terminée mais au moins une\n"
         "ligne ou entrée porte une Erreur (--audit : une fonte n'a pu être lue\n"
         "entièrement), 5 (--audit) un constat atteint le niveau de --fail-on.\n";
}

}  // namespace vz
