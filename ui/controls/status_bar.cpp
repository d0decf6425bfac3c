// SPDX-License-Identifier: MIT
#include "ui/controls/status_bar.h"

#include <QLabel>

namespace vz {

// One stretching label fills the bar and is itself the only store of the text.
StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this)) {
  text_->setObjectName(QString());
  text_->setTextFormat(Qt::PlainText);
  text_->setIndent(2);
  addWidget(text_, 1);
  setSizeGripEnabled(false);
}

QString StatusBar::simpleText() const { return text_->text(); }

void StatusBar::setSimpleText(const QString& text) {
  // Setting an equal text neither repaints nor emits the signal.
  if (text == text_->text()) return;
  text_->setText(text);
  text_->repaint();
  emit SimpleTextChanged(text);
}

}  // namespace vz
