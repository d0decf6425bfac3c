// SPDX-License-Identifier: MIT
// A status bar that shows one text across its whole width.
#pragma once

#include <QStatusBar>

class QLabel;

namespace vz {

class StatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(QString SimpleText READ simpleText WRITE setSimpleText NOTIFY SimpleTextChanged)

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  QString simpleText() const;

  /// Sets the text and draws it at once, so that it shows even while the
  /// program is busy and handles no window messages.
  void setSimpleText(const QString& text);

 signals:
  void SimpleTextChanged(const QString& text);

 private:
  QLabel* text_;
};

}  // namespace vz
