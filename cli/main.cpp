// SPDX-License-Identifier: MIT
// vezuzada-scan: writes the metrics report of a font folder, byte for byte
// the report that the window's "&Traiter" writes.
#include <dirent.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/coverage.h"
#include "scan/record/record_columns.h"
#include "scan/scan.h"
#include "scan/sfnt/name_ids.h"

namespace {

constexpr int kExitOk = 0, kExitStopped = 1, kExitUsage = 2, kExitDeclined = 3, kExitRowErrors = 4,
              kExitBrokenPipe = 141;

constexpr char kUsage[] =
    "Usage : vezuzada-scan [--format report|csv|jsonl] [-r|--recursive] [--include MOTIF]...\n"
    "                      [--tables LISTE] [--names LISTE] [--coverage] [--has TEXTE]\n"
    "                      [-y|--yes] [-o|--output RAPPORT] RÉPERTOIRE\n";

constexpr char kHelp[] =
    "Écrit le rapport des métriques des fontes TrueType (*.ttf) de RÉPERTOIRE :\n"
    "une ligne par fichier, des cellules terminées par « | ». Chaque « | », retour\n"
    "chariot ou saut de ligne d'un nom de fichier, d'une chaîne de la fonte ou de\n"
    "l'identifiant du fabricant y est écrit « \\ ».\n"
    "\n"
    "  -o, --output RAPPORT  le fichier du rapport (par défaut ~/RUZOdovav.txt) ;\n"
    "                        « - » écrit le rapport sur la sortie standard\n"
    "  -y, --yes             remplace un rapport existant sans poser la question\n"
    "      --format FORMAT   report (par défaut) : le rapport des métriques ;\n"
    "                        csv : RFC 4180, UTF-8, virgules, une ligne d'en-tête ;\n"
    "                        jsonl : un objet JSON par ligne ; une ligne par fonte,\n"
    "                        une par membre d'une collection (ttcf), avec les colonnes\n"
    "                        du rapport et Chemin, Index, Erreur\n"
    "  -r, --recursive       parcourt aussi les sous-répertoires (les liens vers\n"
    "                        des répertoires ne sont pas suivis) ; la cellule du nom\n"
    "                        tient alors le chemin relatif à RÉPERTOIRE\n"
    "      --include MOTIF   liste les entrées dont le nom correspond au MOTIF\n"
    "                        (* ? [...], casse ASCII ignorée) ; répétable ;\n"
    "                        par défaut « *.ttf »\n"
    "      --tables LISTE    csv et jsonl : ajoute les champs des tables de la\n"
    "                        LISTE (head,hhea,vhea,maxp,post,os2,fvar),\n"
    "                        « head.unitsPerEm »...\n"
    "                        fontRevision et italicAngle (16.16) en décimal exact\n"
    "                        (1.5, -12.0) ; un champ absent de la table est vide ;\n"
    "                        fvar : fvar.axes « wght 100:400:900 » et fvar.instances\n"
    "      --names LISTE     csv et jsonl : ajoute des chaînes de la table name,\n"
    "                        « name.<nom OpenType> » : LISTE d'identifiants ou de noms\n"
    "                        (copyright,fullName,designer,vendorURL,license,256...),\n"
    "                        ou « all » : les identifiants 0 à 25 et « name.other »\n"
    "                        (« 256=Weight;257=Width ») ; même choix d'enregistrement\n"
    "                        que le rapport\n"
    "      --coverage        csv et jsonl : ajoute cmap.characters (caractères\n"
    "                        associés à un glyphe), cmap.scripts (« Latn:840 Zyyy:310 »)\n"
    "                        et cmap.languages (langues dont toutes les lettres\n"
    "                        CLDR sont là : « de en fr »)\n"
    "      --has TEXTE       csv et jsonl : seules les fontes qui ont tous les\n"
    "                        caractères du TEXTE (UTF-8 ; espaces et caractères de\n"
    "                        contrôle ignorés) ont une ligne\n"
    "  -h, --help            affiche cette aide\n"
    "  -V, --version         affiche la version\n"
    "\n"
    "Exemples :\n"
    "  vezuzada-scan --format csv -r --has 'Tiếng Việt' -o - ~/.local/share/fonts\n"
    "  vezuzada-scan --format jsonl --coverage -o - /usr/share/fonts/truetype/dejavu\n"
    "  vezuzada-scan --format csv --names designer,designerURL,license -o - .\n"
    "  vezuzada-scan --format csv --tables head,os2,fvar -y -o fontes.csv .\n"
    "\n"
    "Codes de sortie : 0 rapport terminé, 1 exploration arrêtée par une erreur\n"
    "d'entrée-sortie, 2 arguments ou répertoire incorrects, 3 rapport existant\n"
    "non remplacé, 4 (csv, jsonl) exploration terminée mais au moins une ligne\n"
    "porte une Erreur.\n";

/// A name or a path as the terminal may show it: control characters (C0,
/// DEL, and C1 as UTF-8) become "?", so that no name can drive the terminal.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += '?';
      ++i;
    } else {
      out += b < 0x20 || b == 0x7F ? '?' : text[i];
    }
  }
  return out;
}

/// The terminal stands in for the window: questions and messages on it.
class TerminalHost : public vz::ScanHost {
 public:
  TerminalHost(bool assumeYes, std::string report)
      : assumeYes_(assumeYes), report_(std::move(report)), progress_(isatty(STDERR_FILENO)) {}

  bool AskReplace(std::string_view caption, std::string_view text) override {
    if (assumeYes_) return true;
    if (!isatty(STDIN_FILENO)) {
      std::cerr << "vezuzada-scan : le fichier « " << Printable(report_)
                << " » existe déjà ; il n'est pas remplacé sans --yes.\n";
      return false;
    }
    std::cerr << caption << " : " << Printable(report_) << '\n';
    for (std::size_t at = 0;
         at <= text.size();) {  // lines joined by a line feed and a carriage return
      const std::size_t pair = text.find("\n\r", at);
      std::cerr << text.substr(at, pair == std::string_view::npos ? text.npos : pair - at);
      if (pair == std::string_view::npos) break;
      std::cerr << '\n';
      at = pair + 2;
    }
    std::cerr << " (o/N) " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "o" || answer == "O" || answer == "oui" || answer == "Oui" ||
           answer == "OUI" || answer == "y" || answer == "Y" || answer == "yes";
  }

  void SetStatus(std::string_view text) override {
    ClearProgress();
    std::cerr << text << '\n' << std::flush;
  }

  void ShowStop(std::string_view message) override {
    ClearProgress();
    std::cerr << message << '\n' << std::flush;
  }

  void Progress(std::size_t done, std::size_t total) override {
    if (!progress_) return;
    std::fprintf(stderr, "\r%zu / %zu fichiers", done, total);
    std::fflush(stderr);
    shown_ = true;
  }

 private:
  void ClearProgress() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

  bool assumeYes_;
  std::string report_;
  bool progress_;
  bool shown_ = false;
};

/// The line after a stop's message: the entry being worked on and the reason.
void ExplainStop(const vz::ScanResult& result) {
  std::string line = "vezuzada-scan : ";
  if (!result.entry.empty()) line += "arrêt sur « " + Printable(result.entry) + " »";
  if (!result.entry.empty() && !result.reason.empty()) line += " : ";
  line += result.reason.empty() && result.entry.empty() ? "arrêt à la fermeture du rapport"
                                                        : Printable(result.reason);
  std::cerr << line << '\n' << std::flush;
}

/// "report", "csv" or "jsonl"; false for anything else.
bool SetOutput(std::string_view name, vz::ScanRequest::Output* output) {
  if (name == "report") {
    *output = vz::ScanRequest::Output::kReport;
  } else if (name == "csv") {
    *output = vz::ScanRequest::Output::kCsv;
  } else if (name == "jsonl") {
    *output = vz::ScanRequest::Output::kJsonl;
  } else {
    return false;
  }
  return true;
}

int Usage(const char* problem) {
  if (problem != nullptr) std::cerr << "vezuzada-scan : " << Printable(problem) << '\n';
  std::cerr << kUsage << "« vezuzada-scan --help » en dit plus.\n";
  return kExitUsage;
}

/// The directory's text as the report shows it: its absolute physical path.
bool ResolveDirectory(const char* given, std::string* text) {
  char resolved[PATH_MAX];
  if (::realpath(given, resolved) == nullptr) {
    const int err = errno;
    std::cerr << "vezuzada-scan : répertoire « " << Printable(given)
              << " » : " << std::strerror(err) << '\n';
    return false;
  }
  struct stat st;
  if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::cerr << "vezuzada-scan : « " << Printable(given) << " » n'est pas un répertoire.\n";
    return false;
  }
  DIR* dir = ::opendir(resolved);
  if (dir == nullptr) {
    const int err = errno;
    std::cerr << "vezuzada-scan : impossible de lire le répertoire « " << Printable(given)
              << " » : " << std::strerror(err) << '\n';
    return false;
  }
  ::closedir(dir);
  *text = resolved;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a full disk, not a death

  static const option kOptions[] = {
      {"yes", no_argument, nullptr, 'y'},           {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},          {"version", no_argument, nullptr, 'V'},
      {"format", required_argument, nullptr, 'F'},  {"recursive", no_argument, nullptr, 'r'},
      {"include", required_argument, nullptr, 'I'}, {"tables", required_argument, nullptr, 'T'},
      {"names", required_argument, nullptr, 'N'},   {"coverage", no_argument, nullptr, 'C'},
      {"has", required_argument, nullptr, 'H'},     {nullptr, 0, nullptr, 0}};
  bool assumeYes = false;
  const char* recordOnly = nullptr;  // an option of the csv and jsonl rows given
  vz::ScanRequest request;
  std::string output = vz::DefaultReportName();
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, "+yo:hVr", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'y':
        assumeYes = true;
        break;
      case 'o':
        output = optarg;
        break;
      case 'F':
        if (!SetOutput(optarg, &request.output)) {
          return Usage("format inconnu (report, csv ou jsonl).");
        }
        break;
      case 'r':
        request.listing.recursive = true;
        break;
      case 'I':
        request.listing.patterns.emplace_back(optarg);
        break;
      case 'T': {
        unsigned tables = 0;
        if (!vz::ParseTableList(optarg, &tables)) {
          return Usage("--tables : head, hhea, vhea, maxp, post, os2.");
        }
        request.record.tables |= tables;
        recordOnly = "--tables";
        break;
      }
      case 'N': {
        vz::NameIdList names;
        if (!vz::ParseNameIdList(optarg, &names)) {
          return Usage(
              "--names : « all », ou des identifiants (0 à 65535) ou noms OpenType "
              "(copyright, fullName, designer...) séparés par des virgules.");
        }
        vz::NameIdList& kept = request.record.names;
        kept.all = kept.all || names.all;
        for (const std::uint16_t id : names.ids) {
          if (std::find(kept.ids.begin(), kept.ids.end(), id) == kept.ids.end())
            kept.ids.push_back(id);
        }
        recordOnly = "--names";
        break;
      }
      case 'C':
        request.record.coverage = true;
        recordOnly = "--coverage";
        break;
      case 'H': {
        std::vector<vz::CodeRange> needed;
        if (!vz::ParseNeededText(optarg, &needed))
          return Usage("--has : le TEXTE n'est pas en UTF-8.");
        if (needed.empty()) return Usage("--has : le TEXTE n'a aucun caractère à chercher.");
        std::vector<vz::CodeRange>& kept = request.record.needed;
        kept.insert(kept.end(), needed.begin(), needed.end());
        vz::NormalizeRanges(&kept);
        request.record.filter = true;
        recordOnly = "--has";
        break;
      }
      case 'h':
        std::cout << kUsage << '\n' << kHelp;
        return kExitOk;
      case 'V':
        std::cout << "vezuzada-scan " VZ_VERSION "\n";
        return kExitOk;
      case ':':
        return Usage("une option attend une valeur.");
      default: {
        const std::string problem = "option inconnue « " +
                                    std::string(optopt != 0 ? std::string(1, char(optopt))
                                                            : std::string(argv[optind - 1])) +
                                    " ».";
        return Usage(problem.c_str());
      }
    }
  }
  if (argc - optind != 1)
    return Usage(argc == optind ? "RÉPERTOIRE manque." : "un seul RÉPERTOIRE est attendu.");

  if (recordOnly != nullptr && request.output == vz::ScanRequest::Output::kReport)
    return Usage((std::string(recordOnly) + " demande --format csv ou jsonl.").c_str());
  if (request.record.names.all) request.record.names.ids.clear();

  if (!ResolveDirectory(argv[optind], &request.directory)) return kExitUsage;
  if (output == "-") {
    // A reader that goes away ends the command at once, as it ends any filter.
    std::signal(SIGPIPE, SIG_DFL);
    request.reportFd = STDOUT_FILENO;
  } else {
    std::signal(SIGPIPE, SIG_IGN);  // a report FIFO without reader is an I/O error
    request.reportName = output;
  }

  TerminalHost host(assumeYes, output);
  const vz::ScanResult result = vz::RunScan(request, host);
  switch (result.outcome) {
    case vz::ScanResult::Outcome::kDeclined:
      return kExitDeclined;
    case vz::ScanResult::Outcome::kStopped:
      ExplainStop(result);
      return kExitStopped;
    case vz::ScanResult::Outcome::kBrokenPipe:
      return kExitBrokenPipe;
    case vz::ScanResult::Outcome::kFinished:
      break;
  }
  return result.rowErrors ? kExitRowErrors : kExitOk;
}
