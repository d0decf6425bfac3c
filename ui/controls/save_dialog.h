// SPDX-License-Identifier: MIT
// The save dialog as a component of its form: it holds the file name between
// two uses and shows the system's dialog only while it runs. It takes no room
// and is never shown itself.
#pragma once

#include <QWidget>

namespace vz {

class SaveDialog : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ fileName WRITE setFileName)

 public:
  explicit SaveDialog(QWidget* parent = nullptr);

  QString fileName() const { return fileName_; }
  void setFileName(const QString& name) { fileName_ = name; }

  /// Runs the dialog modally, starting from FileName. When the user confirms,
  /// FileName becomes the full path chosen and the result is true; otherwise
  /// FileName stays as it was. The dialog has the system's own title, no
  /// filter, no default extension, and never asks before a file is replaced.
  bool execute();

 private:
  QString fileName_;
};

}  // namespace vz
