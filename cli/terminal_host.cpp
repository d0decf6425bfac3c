// SPDX-License-Identifier: MIT
#include "cli/terminal_host.h"

#include <istream>
#include <ostream>

#include "cli/options.h"

namespace vz {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t Utf8Length(std::string_view s) {
  // Bytes go through unsigned char because a signed char would make 0xE9 negative and miss each
  // range below. `s` must not be empty: at(0) is read before any size test.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = at(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // The narrowed second byte refuses overlong forms (E0 80 80), surrogates (ED A0 80 would be
    // U+D800) and values past U+10FFFF (F4 90 80 80).
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off at the end of the text gives 0 before at(1)
  // could read past it.
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

// Works through the text one sequence at a time. No step writes more bytes than it reads, so the
// reserve is enough. Line feeds and tabs count as controls too: a name cannot break the line it is
// shown on.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += b < 0x20 || b == 0x7F ? '?' : text[i];
      ++i;
    } else if (const std::size_t n = Utf8Length(text.substr(i)); n != 0) {
      // U+0080 to U+009F are the C1 controls.
      const bool c1 = b == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      // The two bytes of a C1 control become a single "?": C2 9B gives "?", while C2 A9 is copied
      // whole.
      if (c1) {
        out += '?';
      } else {
        out.append(text, i, n);
      }
      i += n;
    } else {
      // A byte outside UTF-8 stays as it is, but for the C1 range, which an
      // 8-bit terminal takes as controls (0x9B starts a sequence).
      out += b <= 0x9F ? '?' : text[i];
      // Only one byte is passed, so a character right after a stray byte is still recognised: E2
      // 41 keeps the E2 and then reads "A".
      ++i;
    }
  }
  return out;
}

TerminalHost::TerminalHost(Terminal terminal, std::string output, bool assumeYes, bool quiet)
    : terminal_(terminal), output_(std::move(output)), assumeYes_(assumeYes), quiet_(quiet) {}

// Returns true only for --yes or an explicit yes; every other path keeps the existing file.
bool TerminalHost::AskReplace(std::string_view caption, std::string_view text) {
  if (assumeYes_) return true;
  std::ostream& err = terminal_.err;
  // Without a terminal on input nobody can answer, so nothing is read from it and the refusal is
  // explained instead.
  if (!terminal_.inIsTerminal) {
    Message("le fichier « " + Printable(output_) + " » existe déjà ; il n'est pas remplacé sans " +
            "--yes.");
    return false;
  }
  err << caption << " : " << Printable(output_) << '\n';
  // The window's lines are joined by a line feed and a carriage return.
  for (std::size_t at = 0; at <= text.size();) {
    // "a\n\rb" is written as two lines. After a pair at the very end, `at` equals the size, the
    // search finds nothing and an empty piece ends the loop.
    const std::size_t pair = text.find("\n\r", at);
    err << text.substr(at, pair == std::string_view::npos ? text.npos : pair - at);
    if (pair == std::string_view::npos) break;
    err << '\n';
    at = pair + 2;
  }
  err << " (o/N) " << std::flush;
  std::string answer;
  // End of input or a read failure counts as a refusal.
  if (!std::getline(terminal_.in, answer)) return false;
  // The whole line is compared as typed: an empty line means the default N, and " o" with its
  // space is a refusal too.
  return answer == "o" || answer == "O" || answer == "oui" || answer == "Oui" || answer == "OUI" ||
         answer == "y" || answer == "Y" || answer == "yes";
}

void TerminalHost::SetStatus(std::string_view text) {
  if (quiet_) return;
  ClearProgress();
  terminal_.err << text << '\n' << std::flush;
}

// Not silenced by `quiet_`, unlike SetStatus: a stop has to be seen.
void TerminalHost::ShowStop(std::string_view message) {
  ClearProgress();
  terminal_.err << message << '\n' << std::flush;
}

void TerminalHost::Progress(std::size_t done, std::size_t total) {
  if (!terminal_.errIsTerminal || quiet_) return;
  // The carriage return without a line feed redraws the same line; `progressShown_` tells the next
  // text to erase it first.
  terminal_.err << '\r' << done << " / " << total << " fichiers" << std::flush;
  progressShown_ = true;
}

void TerminalHost::Message(std::string_view text) {
  ClearProgress();
  terminal_.err << "vezuzada-scan : " << text << '\n' << std::flush;
}

void TerminalHost::ExplainStop(const ScanResult& result) {
  std::string line;
  if (!result.entry.empty()) line += "arrêt sur « " + Printable(result.entry) + " »";
  if (!result.entry.empty() && !result.reason.empty()) line += " : ";
  // With an entry but no reason this appends nothing; the closing text stands in only when both
  // are empty.
  line += result.reason.empty() && result.entry.empty() ? "arrêt à la fermeture du rapport"
                                                        : Printable(result.reason);
  Message(line);
}

namespace {

/// "1 fonte écrite", "12 fontes écrites": a count and its words.
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n < 2 ? one : many);
}

}  // namespace

void TerminalHost::Summary(const ScanResult& result) {
  if (quiet_) return;
  ClearProgress();
  terminal_.err << Counted(result.rows, "fonte écrite", "fontes écrites") << ", "
                << Counted(result.filesRead, "fichier lu", "fichiers lus") << ", "
                << Counted(result.errorRows, "ligne", "lignes") << " avec une Erreur.\n"
                << std::flush;
}

void TerminalHost::ClearProgress() {
  // The erase sequence is sent only after Progress has drawn, which needs a terminal, so
  // redirected output gets no escape codes.
  if (!progressShown_) return;
  terminal_.err << "\r\033[K";
  progressShown_ = false;
}

void ShowUsage(std::ostream& err, std::string_view problem) {
  if (!problem.empty()) err << "vezuzada-scan : " << Printable(problem) << '\n';
  err << UsageText() << "« vezuzada-scan --help » en dit plus.\n";
}

}  // namespace vz
