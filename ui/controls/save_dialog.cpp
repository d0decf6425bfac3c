// SPDX-License-Identifier: MIT
#include "ui/controls/save_dialog.h"

#include <QFileDialog>

namespace vz {

// An invisible, zero-sized widget keeps a file name and lends it to a file dialog built afresh for
// each run.
SaveDialog::SaveDialog(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setGeometry(0, 0, 0, 0);
  hide();
}

bool SaveDialog::execute() {
  // The top-level window is the parent, as this widget itself is hidden.
  QFileDialog dialog(window());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = dialog.selectedFiles().constFirst();
  return true;
}

}  // namespace vz
