// SPDX-License-Identifier: MIT
// The report opened by the magnifying glass: its type from its name, the
// desktop's default application for that type started on it with the file
// as an argument (never through a shell), and nothing when no application
// is associated.
#include "ui/desktop_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QStringList>
#include <QTest>

#include "tests/support/temp_dir.h"
#include "tests/ui/qt_printers.h"
#include "tests/ui/test_desktop.h"

namespace {

using vz::test::UseTestDesktop;

TEST(TypeOfName, FromTheNameAlone) {
  vz::test::TempDir dir;
  // A report's bytes: code page 1252 and the zero bytes of UTF-16 names.
  const std::string report = dir.Write("r.txt", std::string("Exploration\0\x41\0\x62|", 16));
  const struct {
    QString name;
    const char* type;
  } cases[] = {
      {QString::fromStdString(report), "text/plain"},
      {"/nowhere/RAPPORT.TXT", "text/plain"},
      {"rapport.csv", "text/csv"},
      {"rapport", "application/octet-stream"},
      {" rapport.txt ", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(QString(c.type), vz::TypeOfName(c.name));
  }
}

TEST(OpenReport, StartsTheDefaultApplicationOfItsType) {
  const vz::test::TestDesktop& desktop = UseTestDesktop();
  QStringList launched;
  const vz::Launcher previous =
      vz::SetLauncher([&](const vz::Launch& l) { launched << l.application + " " + l.file; });
  const QString app = QString::fromStdString(desktop.application);
  const struct {
    QString name;
    QStringList launched;
  } cases[] = {
      {"/tmp/absent/rapport é.txt", {app + " /tmp/absent/rapport é.txt"}},
      {"rapport.txt", {app + " " + QDir::currentPath() + "/rapport.txt"}},
      {"rapport", {}},  // no type but bytes: no application
      {"rapport.vzq", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    launched.clear();
    vz::OpenReport(c.name);
    EXPECT_EQ(c.launched, launched);
  }
  vz::SetLauncher(previous);
}

// The application gets the path as one argument, whatever it holds: no shell
// reads it.
TEST(OpenReport, TheFileIsOneArgumentNeverAShellWord) {
  const vz::test::TestDesktop& desktop = UseTestDesktop();
  vz::test::TempDir dir;
  const std::string name = dir / "r $(touch pwned) ';' `touch pwned2` \"x\".txt";
  vz::test::TempDir cwd;
  ASSERT_EQ(0, chdir(cwd.path().c_str()));
  ::unlink(desktop.arguments.c_str());
  vz::OpenReport(QString::fromStdString(name));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return ::access(desktop.arguments.c_str(), F_OK) == 0; }, 10000));
  EXPECT_EQ(name + "\n", vz::test::ReadFile(desktop.arguments));
  EXPECT_FALSE(std::filesystem::exists(cwd / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(cwd / "pwned2"));
  ASSERT_EQ(0, chdir("/"));
}

}  // namespace
