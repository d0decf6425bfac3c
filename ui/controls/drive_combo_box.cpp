// SPDX-License-Identifier: MIT
#include "ui/controls/drive_combo_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "ui/controls/directory_list_box.h"
#include "ui/controls/form_support.h"

namespace vz {

namespace {

// One lister shared by the whole process. It starts empty, which Refresh takes as the request to
// use MountedRoots.
DriveComboBox::VolumeLister& CurrentLister() {
  static DriveComboBox::VolumeLister lister;
  return lister;
}

QStringList MountedRoots() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // A file system can also be mounted on a single file; such a root could not be opened as a
    // directory, so it is dropped.
    if (volume.isValid() && QFileInfo(volume.rootPath()).isDir()) roots << volume.rootPath();
  }
  return roots;
}

}  // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  PrepareForms();
  Refresh();
  showDriveOf(QDir::currentPath());
  // `activated` reports only the user's choices. The setCurrentIndex calls in showDriveOf
  // therefore do not come back through chooseDrive and change the directory.
  connect(this, &QComboBox::activated, this, &DriveComboBox::chooseDrive);
}

DriveComboBox::VolumeLister DriveComboBox::SetVolumeLister(VolumeLister lister) {
  return std::exchange(CurrentLister(), std::move(lister));
}

void DriveComboBox::Refresh() {
  // Must be read before clear(), which loses the current entry. It is used only while no list is
  // bound; otherwise the list's directory decides.
  const QString shown = drive();
  QStringList roots = CurrentLister() ? CurrentLister()() : MountedRoots();
  roots.removeDuplicates();
  roots.removeAll(QString());
  std::sort(roots.begin(), roots.end());
  clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const QString& root : roots) addItem(icon, root, root);
  if (dirList_ != nullptr) {
    showDriveOf(QFile::decodeName(dirList_->directory().c_str()));
  } else if (!shown.isEmpty()) {
    showDriveOf(shown);
  }
}

void DriveComboBox::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

void DriveComboBox::setDirList(const QString& name) {
  dirListName_ = name;
  dirList_ = nullptr;
  dirList();
}

// Looks the list up on demand, so it may be created after the name is set. The QPointer turns null
// when the list is destroyed, and the next call searches again.
DirectoryListBox* DriveComboBox::dirList() {
  if (dirList_ == nullptr && !dirListName_.isEmpty() && parentWidget() != nullptr) {
    dirList_ =
        parentWidget()->findChild<DirectoryListBox*>(dirListName_, Qt::FindDirectChildrenOnly);
    if (dirList_ != nullptr) {
      connect(dirList_, &DirectoryListBox::DirectoryChanged, this, &DriveComboBox::showDriveOf);
      showDriveOf(QFile::decodeName(dirList_->directory().c_str()));
    }
  }
  return dirList_;
}

QString DriveComboBox::drive() const { return currentData().toString(); }

void DriveComboBox::chooseDrive(int index) {
  DirectoryListBox* list = dirList();
  const QString root = itemData(index).toString();
  if (list == nullptr || root.isEmpty()) return;
  // On failure the list keeps its directory, and the box goes back to its file system.
  list->setDirectory(QFile::encodeName(root).toStdString());
  showDriveOf(QFile::decodeName(list->directory().c_str()));
}

// Finds the mount that holds the path: with "/" and "/home" mounted, "/home/docs" selects "/home".
// An empty root leaves the box unchanged.
void DriveComboBox::showDriveOf(const QString& path) {
  const QString root = QStorageInfo(path).rootPath();
  if (root.isEmpty()) return;
  int index = findData(root);
  if (index < 0) {
    addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), root, root);
    model()->sort(0);
    // Sorting moves the new entry, so its index is looked up afresh: "/home" added after "/" and
    // "/usr" goes from 2 to 1.
    index = findData(root);
  }
  setCurrentIndex(index);
}

void DriveComboBox::showEvent(QShowEvent* event) {
  // Tries the binding again, since a sibling list created after setDirList ran can be found by
  // now.
  dirList();
  QComboBox::showEvent(event);
}

}  // namespace vz
