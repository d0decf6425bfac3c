// SPDX-License-Identifier: MIT
// The drive box: the machine's mounted file systems, by their root paths. It
// is bound to a directory list, named by its DirList property: choosing a file
// system opens its root in that list at once, and the box follows the list.
// The list of file systems is read again each time the box is opened, so that
// one mounted since the start shows.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace vz {

class DirectoryListBox;

class DriveComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QString DirList READ dirListName WRITE setDirList)

 public:
  /// Lists the mounted file systems and shows the one of the working directory.
  explicit DriveComboBox(QWidget* parent = nullptr);

  QString dirListName() const { return dirListName_; }
  /// Binds the box to the directory list of that name among its siblings.
  void setDirList(const QString& name);

  /// The bound directory list, or nullptr while there is none.
  DirectoryListBox* dirList();

  /// The root path of the file system shown.
  QString drive() const;

  /// Chooses the entry in `index`, as the user does: its root is opened in the
  /// directory list. A root that cannot be entered shows the error box, and
  /// the box goes back to the previous file system.
  void chooseDrive(int index);

  /// Shows the file system that holds `path`, adding it when it is missing.
  void showDriveOf(const QString& path);

  /// Reads the mounted file systems again and keeps the one shown.
  void Refresh();

  /// Opens the list after a Refresh.
  void showPopup() override;

  /// Gives the root paths of the mounted file systems; the default one asks
  /// QStorageInfo.
  using VolumeLister = std::function<QStringList()>;
  /// Replaces the lister that every drive box uses and gives back the one it
  /// replaced; an empty function restores the default.
  static VolumeLister SetVolumeLister(VolumeLister lister);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString dirListName_;
  QPointer<DirectoryListBox> dirList_;
};

}  // namespace vz
