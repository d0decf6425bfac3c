// SPDX-License-Identifier: MIT
#include "options_form.h"

#include <QAbstractButton>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

TOptionsForm* OptionsForm = nullptr;

static_assert(TOptionsForm::kResultOk == QDialog::Accepted);

namespace {

constexpr double kDesignDpi = 120.0;
constexpr int kDesignLeft = 337;
constexpr int kDesignTop = 134;
constexpr int kDesignFontPixels = 14;

// Scales by edges rather than by sizes, so that controls that meet in the
// design still meet on the screen.
QRect ScaledRect(const QRect& r, double scale) {
  const int left = static_cast<int>(std::lround(r.left() * scale));
  const int top = static_cast<int>(std::lround(r.top() * scale));
  const int right = static_cast<int>(std::lround((r.left() + r.width()) * scale));
  const int bottom = static_cast<int>(std::lround((r.top() + r.height()) * scale));
  return QRect(left, top, right - left, bottom - top);
}

// Every widget placed by the form: the page control and the buttons, the
// pages' contents and the contents of their group boxes. The pages themselves
// are placed by the page control.
void ScaleChildren(QWidget* parent, double scale) {
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child == nullptr || child->isWindow()) continue;
    child->setGeometry(ScaledRect(child->geometry(), scale));
    if (auto* pages = qobject_cast<QTabWidget*>(child)) {
      for (int i = 0; i < pages->count(); ++i) ScaleChildren(pages->widget(i), scale);
    } else if (qobject_cast<QGroupBox*>(child) != nullptr) {
      ScaleChildren(child, scale);
    }
  }
}

bool CaptionsFit(const QWidget& form) {
  for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty() && button->sizeHint().width() > button->width()) return false;
  }
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    if (label->sizeHint().width() > label->width()) return false;
  }
  for (const QGroupBox* box : form.findChildren<QGroupBox*>()) {
    const int room = box->width() - 2 * box->fontMetrics().averageCharWidth();
    if (box->fontMetrics().horizontalAdvance(box->title()) > room) return false;
  }
  return true;
}

// The design's font is MS Sans Serif, 14 pixels at 120 dpi. Linux seldom has
// it, and the sans-serif that stands in is usually wider, so the scaled size
// is taken one pixel smaller at a time (down to three quarters of it) until
// every caption fits the box that the design gives it.
void ApplyFont(QWidget* form, double scale) {
  QFont font = form->font();
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  const int designed = std::max(1, static_cast<int>(std::lround(kDesignFontPixels * scale)));
  const int smallest = std::max(1, designed * 3 / 4);
  for (int pixels = designed; pixels >= smallest; --pixels) {
    font.setPixelSize(pixels);
    form->setFont(font);
    if (CaptionsFit(*form)) return;
  }
}

// A group box of the design has its frame line running through its caption,
// and the design puts the first row of the box just below that line. Qt's
// built-in Windows style draws group boxes that way; other styles put the
// caption above the frame, where the first row would cross the line. Only the
// boxes take that style: what they hold keeps the application's.
void DrawGroupBoxesAcrossTheirCaptions(QWidget* form) {
  QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
  if (classic == nullptr) return;
  classic->setParent(form);
  for (QGroupBox* box : form->findChildren<QGroupBox*>()) box->setStyle(classic);
}

}  // namespace

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);

  // The three buttons are of the standard OK, Cancel and Help kinds, with
  // their usual pictures; Help shows the question mark of the main window's
  // "&Help". Help has no handler: pressing it does nothing.
  ui.BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ui.BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ui.BitBtn3->setIcon(QIcon(QStringLiteral(":/images/bitbtn_help.xpm")));
  connect(ui.BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui.BitBtn2, &QPushButton::clicked, this, &TOptionsForm::reject);

  // The form holds the client area in design pixels: the window's 725 x 534
  // less a sizeable frame of 4 pixels on each side and a 24-pixel title bar.
  // The scale is fixed once, from the screen the window is created on.
  const double scale = logicalDpiX() / kDesignDpi;
  ScaleChildren(this, scale);
  resize(ScaledRect(QRect(QPoint(0, 0), size()), scale).size());
  move(static_cast<int>(std::lround(kDesignLeft * scale)),
       static_cast<int>(std::lround(kDesignTop * scale)));
  DrawGroupBoxesAcrossTheirCaptions(this);
  ApplyFont(this, scale);
}

void TOptionsForm::reject() { done(kResultCancel); }
