// SPDX-License-Identifier: MIT
// A desktop of the tests' own: XDG data and configuration folders in a
// temporary folder, where the default application for text/plain is
// "vz-test-viewer.desktop", whose command writes each of its arguments on a
// line of its own to a file. It is set up once per process, before GIO
// first looks: GIO keeps the folders it found.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace vz::test {

struct TestDesktop {
  std::string root;
  std::string application = "vz-test-viewer.desktop";
  std::string arguments;  ///< where the application writes its arguments
};

inline const TestDesktop& UseTestDesktop() {
  static const TempDir folder;
  static const TestDesktop desktop = [] {
    TestDesktop d;
    d.root = folder.path();
    d.arguments = folder / "arguments.txt";
    for (const char* sub : {"data", "data/applications", "config", "system"}) {
      std::filesystem::create_directory(folder / sub);
    }
    const std::string viewer =
        folder.Write("viewer",
                     "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$0.args\"\n"
                     "mv \"$0.args\" '" +
                         d.arguments + "'\n");
    ::chmod(viewer.c_str(), 0755);
    folder.Write("data/applications/" + d.application,
                 "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + viewer +
                     " %f\nMimeType=text/plain;\nTerminal=false\n");
    folder.Write("config/mimeapps.list",
                 "[Default Applications]\ntext/plain=" + d.application + "\n");
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (folder / "system").c_str(), 1);
    // The system's MIME database stays visible; its applications do not matter
    // for text/plain, whose default the user's mimeapps.list sets.
    ::setenv("XDG_DATA_DIRS", ((folder / "system") + ":/usr/share").c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "vz-test", 1);
    return d;
  }();
  return desktop;
}

}  // namespace vz::test
