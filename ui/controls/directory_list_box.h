// SPDX-License-Identifier: MIT
// The directory list: the path from the root down to the list's current
// directory, then the current directory's subdirectories, dot folders
// included, sorted as a file chooser sorts them. Highlighting an
// entry changes nothing; opening one (double click, Enter) makes it the
// current directory and the working directory of the process.
#pragma once

#include <QListWidget>
#include <string>

namespace vz {

class DirectoryListBox : public QListWidget {
  Q_OBJECT
  // The height of every entry, in pixels; the forms' scaling finds it by this name.
  Q_PROPERTY(int ItemHeight READ itemHeight WRITE setItemHeight)

 public:
  /// What an entry stands for; the role kKindRole holds it.
  enum EntryKind { kAbove, kCurrent, kBelow };
  static constexpr int kPathRole = Qt::UserRole;       ///< QByteArray: the entry's directory
  static constexpr int kKindRole = Qt::UserRole + 1;   ///< EntryKind
  static constexpr int kLevelRole = Qt::UserRole + 2;  ///< int: indentation level

  /// Starts on the process's working directory.
  explicit DirectoryListBox(QWidget* parent = nullptr);

  /// The current directory, as getcwd() reported it when it was opened: an
  /// absolute physical path without a trailing "/" except for the root.
  const std::string& directory() const { return directory_; }

  /// Makes `path` the working directory of the process and the list's current
  /// directory, and rebuilds the list. When the directory cannot be entered,
  /// the error box shows why, and the list and the current directory stay.
  bool setDirectory(const std::string& path);

  /// Opens the entry in `row`, as a double click or Enter on it does.
  bool openEntry(int row);

  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int height);

 signals:
  /// The current directory changed; `path` is its text.
  void DirectoryChanged(const QString& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Rebuild();

  std::string directory_;
  int itemHeight_ = 16;
};

}  // namespace vz
