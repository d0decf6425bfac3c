// SPDX-License-Identifier: MIT
// The drive box: the machine's mounted file systems, by their root paths. It
// is bound to a directory list, named by its DirList property: choosing a file
// system opens its root in that list at once, and the box follows the list.
#pragma once

#include <QComboBox>
#include <QPointer>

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

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString dirListName_;
  QPointer<DirectoryListBox> dirList_;
};

}  // namespace vz
