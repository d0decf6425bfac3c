// SPDX-License-Identifier: MIT
// Files handed to the desktop: the help page and the document that lie beside
// the program, and the report. The desktop opens each with the program that
// it associates with the file's type; the window neither waits for it nor
// looks at the outcome. The report's type is taken from its name alone: its
// UTF-16 names hold zero bytes, which would make its contents look binary.
#pragma once

#include <QString>
#include <functional>

namespace vz {

/// The help page and the TrueType document, beside the executable.
inline constexpr char kHelpPage[] = "Vezuzada.html";
inline constexpr char kSpecificationDocument[] = "ttch02.doc";

/// How much of a directory or of a report name goes into a path: its first
/// 255 characters.
inline constexpr int kPathTextLength = 255;

/// Hands `path` to the desktop. The default one opens a file URL with
/// QDesktopServices, a relative name taken in the working directory.
using FileOpener = std::function<void(const QString& path)>;

/// Replaces the opener that OpenFile uses and gives back the one it replaced;
/// an empty function restores the default.
FileOpener SetFileOpener(FileOpener opener);

/// Hands `path` to the current opener.
void OpenFile(const QString& path);

/// What opening the report starts: the desktop entry of the application
/// and the report's absolute path, its one argument.
struct Launch {
  QString application;  ///< "org.gnome.TextEditor.desktop"
  QString file;
};

/// Starts an application on a file. The default one asks GIO to start it,
/// never through a shell, and does not wait for it.
using Launcher = std::function<void(const Launch& launch)>;

/// Replaces the launcher that OpenReport uses and gives back the one it
/// replaced; an empty function restores the default.
Launcher SetLauncher(Launcher launcher);

/// The MIME type of a file as its name alone tells it ("text/plain" for
/// "r.txt"), from Qt's MIME database; the file itself is never read.
QString TypeOfName(const QString& path);

/// Opens the report `path` (a relative name is taken in the working
/// directory) with the desktop's default application for the type of its
/// name. When no application is associated with that type, nothing happens.
void OpenReport(const QString& path);

/// The first `count` characters of `text` (a character outside the Basic
/// Multilingual Plane counts once and is never split).
QString FirstCharacters(const QString& text, int count);

/// The directory part of `filePath`: everything up to and including its last
/// "/"; empty when it has none.
QString DirectoryPart(const QString& filePath);

/// The path of `name` beside the program whose executable is `programPath`:
/// its directory part cut to 255 characters, then the name.
QString BesideProgram(const QString& programPath, const QString& name);

/// The path of `name` beside the running executable, as
/// QCoreApplication::applicationFilePath() reports it.
QString BesideThisProgram(const QString& name);

}  // namespace vz
