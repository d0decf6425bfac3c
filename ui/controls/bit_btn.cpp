// SPDX-License-Identifier: MIT
#include "ui/controls/bit_btn.h"

#include <QIcon>
#include <QKeyEvent>

#include "ui/controls/form_support.h"

namespace vz {

namespace {

QString StockPicture(BitBtn::Kind kind) {
  switch (kind) {
    case BitBtn::bkClose:
      return QStringLiteral(":/images/bitbtn_close.xpm");
    case BitBtn::bkHelp:
      return QStringLiteral(":/images/bitbtn_help.xpm");
    case BitBtn::bkRetry:
      return QStringLiteral(":/images/bitbtn_retry.xpm");
    case BitBtn::bkCustom:
      break;
  }
  // An empty path makes setKind clear the icon, so going back to bkCustom drops the earlier
  // picture.
  return QString();
}

}  // namespace

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
  // Registers the picture resources, once per process, so that the ":/images" paths that setKind
  // loads can be found.
  PrepareForms();
  setIconSize(QSize(16, 16));
}

QString BitBtn::StockCaption(Kind kind) {
  switch (kind) {
    case bkClose:
      return QStringLiteral("&Close");
    case bkHelp:
      return QStringLiteral("&Help");
    case bkRetry:
      return QStringLiteral("&Retry");
    case bkCustom:
      break;
  }
  return QString();
}

void BitBtn::keyPressEvent(QKeyEvent* event) {
  // A button of a dialog (auto-default) already takes Enter; one of a main
  // window takes it here.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Qt marks Enter on the keypad with KeypadModifier, so that bit is masked out; Enter with Ctrl,
  // Shift or Alt still goes to the base class.
  if (enter && !autoDefault() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void BitBtn::setKind(Kind kind) {
  kind_ = kind;
  const QString picture = StockPicture(kind);
  setIcon(picture.isEmpty() ? QIcon() : QIcon(picture));
  // The caption is filled only while it is empty: changing from bkClose to bkHelp swaps the
  // picture but leaves "&Close" in place.
  if (text().isEmpty()) setText(StockCaption(kind));
}

}  // namespace vz
