// SPDX-License-Identifier: MIT
// The manual page and the README against the tables the code reads: every
// table that --tables takes, every OpenType name that --names takes, and
// every fuzz target that the build makes are named.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scan/audit/checks.h"
#include "scan/record/record_columns.h"
#include "scan/sfnt/name_ids.h"
#include "tests/support/temp_dir.h"

namespace vz {
namespace {

using vz::test::ReadFile;

/// Whether `text` holds `word` with no letter, digit or "_" on either side.
bool NamesWord(std::string_view text, std::string_view word) {
  const auto isWordByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end])))
      return true;
  }
  return false;
}

/// The targets of tests/fuzz/CMakeLists.txt's `foreach(target ...)` list.
std::vector<std::string> FuzzTargets() {
  const std::string cmake = ReadFile(VZ_SOURCE_DIR "/tests/fuzz/CMakeLists.txt");
  const std::string head = "foreach(target ";
  const std::size_t from = cmake.find(head);
  if (from == std::string::npos) return {};
  std::vector<std::string> targets;
  const std::size_t end = cmake.find(')', from);
  std::string word;
  for (std::size_t i = from + head.size(); i <= end; ++i) {
    if (cmake[i] == ' ' || cmake[i] == '\n' || cmake[i] == ')') {
      if (!word.empty()) targets.push_back(word);
      word.clear();
    } else {
      word += cmake[i];
    }
  }
  return targets;
}

TEST(Docs, NameEveryTableNameAndFuzzTarget) {
  const std::string man = ReadFile(VZ_SOURCE_DIR "/docs/man/vezuzada-scan.1");
  const std::string readme = ReadFile(VZ_SOURCE_DIR "/README.md");
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());
  std::vector<std::string> words = {"all", "name.other"};
  for (const ExtraTable& table : ExtraTables()) {
    words.push_back(table.alias != nullptr ? table.alias : table.tag);
  }
  for (const NamedId& named : kNamedIds) words.push_back(named.name);
  for (const std::string& word : words) {
    EXPECT_TRUE(NamesWord(man, word)) << "docs/man/vezuzada-scan.1 lacks " << word;
    EXPECT_TRUE(NamesWord(readme, word)) << "README.md lacks " << word;
  }
  const std::vector<std::string> targets = FuzzTargets();
  EXPECT_GE(targets.size(), 4u);
  for (const std::string& target : targets) {
    EXPECT_TRUE(NamesWord(readme, target)) << "README.md lacks " << target;
  }
}

// Every check of --audit has its rule in the manual page and a row in the
// README, with its level.
TEST(Docs, StateEveryCheckAndItsLevel) {
  std::string man = ReadFile(VZ_SOURCE_DIR "/docs/man/vezuzada-scan.1");
  for (std::size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
    man.erase(at, 1);  // roff's "\-" is a hyphen-minus
  const std::string readme = ReadFile(VZ_SOURCE_DIR "/README.md");
  for (const CheckInfo& check : Checks()) {
    const std::string name(check.name), level(LevelName(check.level));
    EXPECT_NE(std::string::npos, man.find(".BR " + name + " \" (" + level))
        << "docs/man/vezuzada-scan.1 lacks " << name;
    EXPECT_NE(std::string::npos, readme.find("| `" + name + "` | " + level + " |"))
        << "README.md lacks " << name;
  }
}

}  // namespace
}  // namespace vz
