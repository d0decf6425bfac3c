// SPDX-License-Identifier: MIT
#include "ui/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <utility>

#include "ui/default_application.h"

namespace vz {

namespace {

// Paths go to the desktop through two replaceable functions, one for plain files and one for
// starting an application on the report. Each is kept in a function-local static that begins with
// its default and is swapped by its setter. The report's application is looked up first, from the
// type of its name, and the launcher runs only if one is found. The remaining functions build
// paths beside the executable.
void OpenWithDesktop(const QString& path) {
  // The file URL carries the path as an argument; no command line is built.
  const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

FileOpener& CurrentOpener() {
  static FileOpener opener = OpenWithDesktop;
  return opener;
}

void LaunchWithGio(const Launch& launch) {
  LaunchApplication(launch.application.toStdString(), QFile::encodeName(launch.file).toStdString());
}

Launcher& CurrentLauncher() {
  static Launcher launcher = LaunchWithGio;
  return launcher;
}

}  // namespace

FileOpener SetFileOpener(FileOpener opener) {
  // The stored function is thus never empty, and OpenFile can call it without a test.
  if (!opener) opener = OpenWithDesktop;
  return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenFile(const QString& path) { CurrentOpener()(path); }

Launcher SetLauncher(Launcher launcher) {
  if (!launcher) launcher = LaunchWithGio;
  return std::exchange(CurrentLauncher(), std::move(launcher));
}

QString TypeOfName(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

void OpenReport(const QString& path) {
  if (path.isEmpty()) return;
  const QString application =
      QString::fromStdString(DefaultApplicationFor(TypeOfName(path).toStdString()));
  if (application.isEmpty()) return;  // no program for this type: nothing happens
  // The started application may have another working directory, so the path is made absolute.
  CurrentLauncher()({application, QFileInfo(path).absoluteFilePath()});
}

QString FirstCharacters(const QString& text, int count) {
  qsizetype end = 0;
  for (int n = 0; n < count && end < text.size(); ++n) {
    // A surrogate pair advances `end` by two units but `n` by one; a lone surrogate counts as one
    // character.
    const bool pair =
        text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
    end += pair ? 2 : 1;
  }
  return text.left(end);
}

QString DirectoryPart(const QString& filePath) {
  // Without a slash lastIndexOf gives -1, so left(0) returns an empty string.
  return filePath.left(filePath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString BesideProgram(const QString& programPath, const QString& name) {
  return FirstCharacters(DirectoryPart(programPath), kPathTextLength) + name;
}

QString BesideThisProgram(const QString& name) {
  return BesideProgram(QCoreApplication::applicationFilePath(), name);
}

}  // namespace vz
