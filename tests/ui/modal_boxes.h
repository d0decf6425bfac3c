// SPDX-License-Identifier: MIT
// Answers the modal message boxes that a test expects, in order, and records
// what each one showed. A modal window that is not a message box, or a box
// beyond the answers given, is closed and recorded too, so that the test sees
// it instead of hanging.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

namespace vz::test {

struct SeenBox {
  QString className;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class ModalBoxes {
 public:
  explicit ModalBoxes(std::vector<QMessageBox::StandardButton> answers)
      : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }

  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || handled_.contains(modal)) return;
    handled_.append(modal);
    SeenBox box;
    box.className = QString::fromLatin1(modal->metaObject()->className());
    box.caption = modal->windowTitle();
    auto* message = qobject_cast<QMessageBox*>(modal);
    if (message == nullptr) {
      seen_.push_back(box);
      modal->close();
      return;
    }
    box.text = message->text();
    box.icon = message->icon();
    box.buttons = message->standardButtons();
    if (auto* button = qobject_cast<QPushButton*>(message->defaultButton())) {
      box.defaultButton = message->standardButton(button);
    }
    seen_.push_back(box);
    QAbstractButton* answer = next_ < answers_.size() ? message->button(answers_[next_]) : nullptr;
    ++next_;
    if (answer != nullptr) {
      answer->click();
    } else {
      message->reject();
    }
  }

  std::vector<QMessageBox::StandardButton> answers_;
  std::size_t next_ = 0;
  std::vector<SeenBox> seen_;
  QList<QPointer<QWidget>> handled_;
  QTimer timer_;
};

/// Hands each modal window that shows to `inspect`, then closes it (a dialog
/// is rejected), so that a test can look at windows that it cannot answer
/// with ModalBoxes.
class OnModal {
 public:
  explicit OnModal(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }

  int count() const { return count_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || handled_.contains(modal)) return;
    handled_.append(modal);
    ++count_;
    inspect_(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  std::function<void(QWidget*)> inspect_;
  int count_ = 0;
  QList<QPointer<QWidget>> handled_;
  QTimer timer_;
};

}  // namespace vz::test
