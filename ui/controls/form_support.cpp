// SPDX-License-Identifier: MIT
#include "ui/controls/form_support.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>
#include <cmath>

// The resource initialiser is a global function; it is called from here so that
// the pictures reach every program that links the window library.
static void InitPictures() { Q_INIT_RESOURCE(vezuzada); }

namespace vz {

namespace {

// The property by which a control that draws items of one height (the
// directory list) offers that height.
constexpr char kItemHeightProperty[] = "ItemHeight";

}  // namespace

void PrepareForms() {
  static const bool prepared = [] {
    InitPictures();
    // The design font is a small sans serif; Liberation Sans has the metrics
    // of the font that the designs were measured with.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/vezuzada.xpm")));
    return true;
  }();
  (void)prepared;
}

double DesignScale(const QWidget* widget, int designDpi) {
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return 1.0;
  return screen->logicalDotsPerInchY() / designDpi;
}

int Scaled(int designPixels, double scale) {
  return static_cast<int>(std::lround(designPixels * scale));
}

void ScaleControls(QWidget* container, double scale) {
  if (scale == 1.0) return;
  for (QObject* object : container->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child == nullptr || child->isWindow()) continue;
    if (container->layout() == nullptr) {
      // Edges rather than sizes, so that controls that meet in the design still meet.
      const QRect r = child->geometry();
      const int left = Scaled(r.left(), scale);
      const int top = Scaled(r.top(), scale);
      child->setGeometry(left, top, Scaled(r.left() + r.width(), scale) - left,
                         Scaled(r.top() + r.height(), scale) - top);
    }
    if (child->minimumHeight() > 0 && child->minimumHeight() == child->maximumHeight()) {
      child->setFixedHeight(Scaled(child->minimumHeight(), scale));
    }
    // A control with an item height (the directory list) has it scaled too.
    if (const QVariant itemHeight = child->property(kItemHeightProperty); itemHeight.isValid()) {
      child->setProperty(kItemHeightProperty, Scaled(itemHeight.toInt(), scale));
    }
    ScaleControls(child, scale);
  }
}

}  // namespace vz
