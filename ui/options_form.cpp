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

#include "ui/controls/form_support.h"

TOptionsForm* OptionsForm = nullptr;

static_assert(TOptionsForm::kResultOk == QDialog::Accepted);

namespace {

constexpr int kDesignDpi = 120;
constexpr int kDesignLeft = 337;
constexpr int kDesignTop = 134;
constexpr int kDesignFontPixels = 14;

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
  vz::PrepareForms();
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
  const double scale = vz::DesignScale(this, kDesignDpi);
  vz::ScaleControls(this, scale);
  resize(vz::Scaled(width(), scale), vz::Scaled(height(), scale));
  move(vz::Scaled(kDesignLeft, scale), vz::Scaled(kDesignTop, scale));
  DrawGroupBoxesAcrossTheirCaptions(this);
  ApplyFont(this, scale);
}

void TOptionsForm::reject() { done(kResultCancel); }
