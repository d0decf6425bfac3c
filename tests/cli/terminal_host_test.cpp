// SPDX-License-Identifier: MIT
// The terminal host in-process, on string streams: names without control
// characters, the question and its answers, the progress line and the stop.
#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scan/scan.h"

namespace vz {
namespace {

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"a.ttf", "a.ttf"},
      {"x\x1B[31m\x07", "x?[31m?"},
      {std::string("a\0b\n\r\x7F", 6), "a?b???"},
      {"\xC2\x9B\xC2\x80 \xC2\xA0\xC3\xA9", "?? \xC2\xA0\xC3\xA9"},  // C1 in UTF-8; NBSP and é kept
      {"\xC2", "\xC2"},                                              // a lone lead byte stays
      // Bytes outside UTF-8: the C1 range (CSI 0x9B on an 8-bit terminal) is
      // shown as '?', others stay as they are.
      {"f\x9B[31m.ttf", "f?[31m.ttf"},
      {"\x80\x9F\xA0\xE9\xFF", "??\xA0\xE9\xFF"},
      {"\xC3\x9B\xE2\x82\xAC", "\xC3\x9B\xE2\x82\xAC"},  // Û and €: continuation bytes in range
      {"\xE2\x9B", "\xE2?"},          // cut short: the lead byte stays, the C1 byte goes
      {"\xED\xA0\x80", "\xED\xA0?"},  // a surrogate is not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shown, Printable(c.text));
  }
}

struct HostRun {
  std::istringstream in;
  std::ostringstream err;
};

TEST(TerminalHost, AsksOnATerminalOnly) {
  const struct {
    bool terminal, yes;
    const char* answer;
    bool replace;
  } cases[] = {
      {true, false, "o\n", true},   {true, false, "oui\n", true}, {true, false, "Y\n", true},
      {true, false, "n\n", false},  {true, false, "\n", false},   {true, false, "", false},
      {true, false, "ou\n", false}, {false, false, "o\n", false}, {false, true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    HostRun run;
    run.in.str(c.answer);
    TerminalHost host({run.in, run.err, c.terminal, false}, "r\x1B.txt", c.yes);
    EXPECT_EQ(c.replace, host.AskReplace(kReplaceCaption, kReplaceText));
    if (c.yes) {
      EXPECT_EQ("", run.err.str());
    } else if (c.terminal) {
      EXPECT_EQ(
          "Fichier existant : r?.txt\nLe fichier spécifié existe déja.\nEcraser le fichier "
          "existant ? (o/N) ",
          run.err.str());
    } else {
      EXPECT_EQ(
          "vezuzada-scan : le fichier « r?.txt » existe déjà ; il n'est pas remplacé sans "
          "--yes.\n",
          run.err.str());
    }
  }
}

TEST(TerminalHost, ProgressOnATerminalIsClearedBeforeText) {
  for (const bool terminal : {false, true}) {
    HostRun run;
    TerminalHost host({run.in, run.err, false, terminal}, "-", false);
    host.SetStatus(kStatusStart);
    host.Progress(1, 2);
    host.Progress(2, 2);
    host.ShowStop("Disk full.");
    host.ExplainStop({ScanResult::Outcome::kStopped, 101, "a\n.ttf", "rapport « r » : No space"});
    EXPECT_EQ(std::string("Début de l'exploration.\n") +
                  (terminal ? "\r1 / 2 fichiers\r2 / 2 fichiers\r\x1B[K" : "") +
                  "Disk full.\nvezuzada-scan : arrêt sur « a?.ttf » : rapport « r » : No space\n",
              run.err.str());
  }
}

TEST(TerminalHost, StopLineSaysWhatItKnows) {
  const struct {
    const char* entry;
    const char* reason;
    const char* line;
  } cases[] = {
      {"a.ttf", "", "vezuzada-scan : arrêt sur « a.ttf »\n"},
      {"", "rapport « r » : I/O", "vezuzada-scan : rapport « r » : I/O\n"},
      {"", "", "vezuzada-scan : arrêt à la fermeture du rapport\n"},
  };
  for (const auto& c : cases) {
    HostRun run;
    TerminalHost host({run.in, run.err, false, false}, "-", false);
    host.ExplainStop({ScanResult::Outcome::kStopped, 100, c.entry, c.reason});
    EXPECT_EQ(c.line, run.err.str());
  }
}

TEST(ShowUsage, TheProblemThenTheUsage) {
  std::ostringstream err;
  ShowUsage(err, "option inconnue « \x1B ».");
  EXPECT_EQ(0u, err.str().find("vezuzada-scan : option inconnue « ? ».\nUsage : vezuzada-scan "));
  EXPECT_NE(std::string::npos,
            err.str().find("[CHEMIN]...\n« vezuzada-scan --help » en dit plus.\n"));
}

}  // namespace
}  // namespace vz
