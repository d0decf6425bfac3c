// SPDX-License-Identifier: MIT
// The Options window: its controls, its pages, how it closes and what it keeps.
#include "options_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds options windows and compares them with tables of expected controls, radio groups and
// results. Some tests only read a form that was never shown. The tests that need a shown window go
// through ExecWith, which enters the modal loop and runs a callback inside it. The callback
// clicks, types through PressKey and must end by closing the form, or exec() never returns.
// Snapshot turns the user's state into one string, so that two moments of the same form can be
// compared. Tests share only the constant tables, but a QApplication must exist before a form is
// built, which main sees to.
enum class Check { kNone, kOff, kOn };

// One expected control. Three tests walk the table of these: for captions, places and states, for
// sibling order, and for fit on the shown pages.
struct ControlCase {
  const char* name;
  // Compared with inherits(), so a control of a derived class passes too.
  const char* className;
  // Object name of the direct parent widget: the form, a page or a group box. An ancestor further
  // up does not match.
  const char* parent;
  const char* caption;  // text, or title of a group box
  QRect design;         // 120-dpi design pixels, relative to the parent
  // kNone leaves the check state untested; the other two values also require the control to be a
  // button.
  Check check;
};

// In the order in which the window declares its controls (the pages apart).
const ControlCase kControls[] = {
    {"PageControl1", "QTabWidget", "TOptionsForm", "", {10, 10, 680, 424}, Check::kNone},
    {"BitBtn1", "QPushButton", "TOptionsForm", "OK", {571, 443, 119, 41}, Check::kNone},
    {"BitBtn2", "QPushButton", "TOptionsForm", "Cancel", {453, 443, 109, 41}, Check::kNone},
    {"BitBtn3", "QPushButton", "TOptionsForm", "&Help", {10, 443, 119, 41}, Check::kNone},
    {"Label1",
     "QLabel",
     "Name",
     "Spécifiez les champs à inclure dans le fichier de sortie :",
     {10, 49, 401, 20},
     Check::kNone},
    {"GroupBox1", "QGroupBox", "Name", "PlatForm ID", {217, 69, 208, 129}, Check::kNone},
    {"CheckBox1", "QCheckBox", "GroupBox1", "Apple Unicode", {10, 20, 194, 20}, Check::kOff},
    {"CheckBox2", "QCheckBox", "GroupBox1", "Macintosh", {10, 40, 194, 20}, Check::kOff},
    {"CheckBox3", "QCheckBox", "GroupBox1", "ISO", {10, 60, 194, 20}, Check::kOff},
    {"CheckBox4", "QCheckBox", "GroupBox1", "Microsoft", {10, 80, 194, 20}, Check::kOff},
    {"CheckBox5", "QCheckBox", "GroupBox1", "Autres", {10, 100, 194, 20}, Check::kOff},
    {"Label2", "QLabel", "Name", "Encodage Spécifique : Ignoré", {433, 69, 218, 20}, Check::kNone},
    {"Label3", "QLabel", "Name", "Language ID : Tous langages", {433, 89, 218, 19}, Check::kNone},
    {"NameID", "QGroupBox", "Name", "Name ID", {217, 197, 208, 188}, Check::kNone},
    {"CheckBox6", "QCheckBox", "NameID", "Copyright Notice", {10, 20, 194, 20}, Check::kOff},
    {"CheckBox7", "QCheckBox", "NameID", "Font Family Name", {10, 40, 194, 20}, Check::kOff},
    {"CheckBox8", "QCheckBox", "NameID", "Font SubFamily Name", {10, 60, 194, 20}, Check::kOff},
    {"CheckBox9", "QCheckBox", "NameID", "Unique Font Identifier", {10, 80, 194, 20}, Check::kOff},
    {"CheckBox10", "QCheckBox", "NameID", "Full Font Name", {10, 100, 194, 20}, Check::kOff},
    {"CheckBox11", "QCheckBox", "NameID", "Version String", {10, 120, 194, 20}, Check::kOff},
    {"CheckBox12", "QCheckBox", "NameID", "Post Script Name", {10, 140, 194, 20}, Check::kOff},
    {"CheckBox13", "QCheckBox", "NameID", "Trademark", {10, 160, 194, 20}, Check::kOff},
    {"GroupBox2", "QGroupBox", "Name", "En Tête Table 'name'", {10, 69, 198, 90}, Check::kNone},
    {"CheckBox14", "QCheckBox", "GroupBox2", "Format Table", {10, 20, 184, 20}, Check::kOff},
    {"CheckBox15",
     "QCheckBox",
     "GroupBox2",
     "Nombre de NameRecords",
     {10, 40, 184, 20},
     Check::kOn},
    {"CheckBox16",
     "QCheckBox",
     "GroupBox2",
     "Offset de la StoringTable",
     {10, 60, 184, 20},
     Check::kOff},
    {"GroupBox3",
     "QGroupBox",
     "General",
     "Mise en Page du fichier sortie",
     {10, 0, 306, 385},
     Check::kNone},
    {"RadioGroup1",
     "QGroupBox",
     "GroupBox3",
     "Répartition par lignes",
     {10, 20, 287, 85},
     Check::kNone},
    {"RadioGroup2",
     "QGroupBox",
     "GroupBox3",
     "Séparateur de ligne",
     {10, 108, 287, 90},
     Check::kNone},
    {"Edit1", "QLineEdit", "GroupBox3", "", {89, 167, 60, 24}, Check::kNone},
    {"RadioGroup3",
     "QGroupBox",
     "GroupBox3",
     "Séparateur de colonne",
     {10, 197, 287, 80},
     Check::kNone},
    {"Edit2", "QLineEdit", "GroupBox3", "", {108, 246, 61, 24}, Check::kNone},
    {"RadioGroup4",
     "QGroupBox",
     "GroupBox3",
     "Conversion des chaînes",
     {10, 276, 287, 99},
     Check::kNone},
    {"Inclusion", "QCheckBox", "Name", "Inclure la table 'name'", {10, 10, 188, 21}, Check::kOn},
    {"Label4", "QLabel", "OS2", "Cochez les champs à inclure :", {8, 8, 240, 17}, Check::kNone},
    {"CheckBox17", "QCheckBox", "OS2", "Version", {16, 32, 161, 17}, Check::kOff},
    {"CheckBox18", "QCheckBox", "OS2", "xAvgCharWidth", {16, 48, 161, 17}, Check::kOff},
    {"CheckBox19", "QCheckBox", "OS2", "usWeigthClass", {16, 64, 161, 17}, Check::kOff},
    {"CheckBox20", "QCheckBox", "OS2", "usWidthClass", {16, 80, 161, 17}, Check::kOff},
    {"CheckBox21", "QCheckBox", "OS2", "fsType", {16, 96, 161, 17}, Check::kOff},
    {"CheckBox22", "QCheckBox", "OS2", "ySubscriptXsize", {16, 112, 161, 17}, Check::kOff},
    {"CheckBox23", "QCheckBox", "OS2", "ySubscriptYSize", {16, 128, 161, 17}, Check::kOff},
    {"CheckBox24", "QCheckBox", "OS2", "ySubscriptXOffset", {16, 144, 161, 17}, Check::kOff},
    {"CheckBox25", "QCheckBox", "OS2", "ySubscriptYOffset", {16, 160, 161, 17}, Check::kOff},
    {"CheckBox26", "QCheckBox", "OS2", "ySuperScriptXSize", {16, 176, 161, 17}, Check::kOff},
    {"CheckBox27", "QCheckBox", "OS2", "CheckBox27", {16, 192, 161, 17}, Check::kOff},
    {"CheckBox28", "QCheckBox", "OS2", "CheckBox28", {16, 208, 161, 17}, Check::kOff},
    {"CheckBox29", "QCheckBox", "OS2", "CheckBox29", {16, 224, 161, 17}, Check::kOff},
    {"CheckBox30", "QCheckBox", "OS2", "CheckBox30", {16, 240, 161, 17}, Check::kOff},
};

// The radio buttons expected directly inside one group box, from top to bottom.
struct RadioGroupCase {
  const char* name;
  std::vector<const char*> items;
  int selected;  // -1: none
};

const RadioGroupCase kRadioGroups[] = {
    {"RadioGroup1", {"Un fichier par ligne", "Une Table par ligne", "Un Champ par ligne"}, 0},
    {"RadioGroup2", {"Style DOS : LF + CR", "Style Unix : CR", "Autre :"}, 0},
    {"RadioGroup3", {"Point virgule", "Tabulation", "Autre :"}, -1},
    {"RadioGroup4",
     {"Pas de conversion", "Conversion 2 caractères -> 1 caractère",
      "Conversion des retours chariots", "Les deux"},
     -1},
};

// Gives the visible text whichever property holds it. A class without a branch gives an empty
// string, which is why the tab widget has "" in the table. Mnemonic marks stay in, so the help
// button compares as "&Help".
QString Caption(const QWidget* w) {
  if (auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  return QString();
}

// What the user can change: the page in front, every check box and radio
// button, every edit box.
std::string Snapshot(const TOptionsForm& form) {
  std::string state = "page " + std::to_string(form.ui.PageControl1->currentIndex());
  // The search goes through all levels and follows the object tree, so two snapshots are
  // comparable only for the same form. Push buttons are left out unless checkable. A checked box
  // adds its name and "+", as in " CheckBox15+", an unchecked one "-".
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    if (b->isCheckable())
      state += " " + b->objectName().toStdString() + (b->isChecked() ? "+" : "-");
  }
  for (const QLineEdit* e : form.findChildren<QLineEdit*>()) {
    state += " " + e->objectName().toStdString() + "=" + e->text().toStdString();
  }
  return state;
}

// Runs `during` once `form` is the active modal window, and gives what exec()
// returned. `during` must close the window.
int ExecWith(TOptionsForm& form, const std::function<void()>& during) {
  // exec() blocks until the window closes, so the callback has to come from a timer that fires
  // inside its event loop.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Until the form is the active modal window, the tick does nothing and the next one tries
    // again.
    if (QApplication::activeModalWidget() != &form) return;
    // Stopped before the callback, because a callback that processes events would otherwise let
    // the timer fire again and start a second run inside the first.
    poll.stop();
    during();
  });
  poll.start();
  return form.exec();
}

// A key pressed where the keyboard focus is, as the user would press it.
void PressKey(TOptionsForm& form, int key) {
  // The target is chosen once, so the release goes to the widget that got the press even when the
  // press moves the focus, as Tab does. With no focus widget the form itself gets the keys.
  QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // Sent straight to the widget, without the window system. A key press that the widget ignores
  // goes on to its parents, which is how Return or Escape can reach the dialog.
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST(OptionsForm, ControlsHaveTheirCaptionsPlacesAndStates) {
  TOptionsForm form;
  // The table holds 120-dpi pixels. At 96 dpi the scale is 0.8, so the 680 by 424 tab widget is
  // expected at 544 by 339.2.
  const double scale = form.logicalDpiX() / 120.0;
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* w = form.findChild<QWidget*>(c.name);
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(w->inherits(c.className));
    ASSERT_NE(nullptr, w->parentWidget());
    EXPECT_EQ(c.parent, w->parentWidget()->objectName().toStdString());
    EXPECT_EQ(c.caption, Caption(w).toStdString());
    const QRect at = w->geometry();
    // Widget geometry is whole pixels while the scaled value may not be: a left of 571 gives 456.8
    // at 96 dpi. One pixel either way allows for rounding.
    EXPECT_NEAR(c.design.left() * scale, at.left(), 1.0);
    EXPECT_NEAR(c.design.top() * scale, at.top(), 1.0);
    EXPECT_NEAR(c.design.width() * scale, at.width(), 1.0);
    EXPECT_NEAR(c.design.height() * scale, at.height(), 1.0);
    if (c.check != Check::kNone) {
      auto* box = qobject_cast<QAbstractButton*>(w);
      ASSERT_NE(nullptr, box);
      EXPECT_EQ(c.check == Check::kOn, box->isChecked());
    }
  }
}

TEST(OptionsForm, SiblingsComeInDeclaredOrder) {
  TOptionsForm form;
  // The table mixes parents, so each one keeps its own last position. Label2 is compared with
  // GroupBox1, the previous entry on the Name page, not with CheckBox5, which stands just before
  // it in the table.
  std::map<std::string, qsizetype> lastIndex;  // per parent
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* w = form.findChild<QWidget*>(c.name);
    ASSERT_NE(nullptr, w);
    // The index counts all child objects, also those not in the table, so gaps are fine and only a
    // rising order is required.
    const qsizetype index = w->parentWidget()->children().indexOf(w);
    auto last = lastIndex.find(c.parent);
    if (last != lastIndex.end()) {
      EXPECT_GT(index, last->second);
    }
    lastIndex[c.parent] = index;
  }
}

TEST(OptionsForm, RadioGroupsListTheirItemsInOrder) {
  TOptionsForm form;
  for (const RadioGroupCase& c : kRadioGroups) {
    SCOPED_TRACE(c.name);
    auto* group = form.findChild<QGroupBox*>(c.name);
    ASSERT_NE(nullptr, group);
    // Direct children only, in child order, so buttons of a nested box would not be counted.
    const QList<QRadioButton*> items =
        group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(c.items.size(), static_cast<size_t>(items.size()));
    // Below any valid top, so that a first item at 0 still passes.
    int previousTop = -1;
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(c.items[i], items[i]->text().toStdString());
      // A selected value of -1 equals no index, so every button of that group must then be
      // unchecked.
      EXPECT_EQ(static_cast<int>(i) == c.selected, items[i]->isChecked()) << c.items[i];
      EXPECT_GT(items[i]->y(), previousTop);
      previousTop = items[i]->y();
    }
  }
}

TEST(OptionsForm, PagesAndButtons) {
  TOptionsForm form;
  EXPECT_EQ("Options - Attention En cours de Construction !", form.windowTitle().toStdString());
  QTabWidget* pages = form.ui.PageControl1;
  // Object name of the page, then the title on its tab, in tab order.
  const char* const kTabs[][2] = {
      {"General", "Général"}, {"Header", "Header"}, {"Name", "Name"}, {"OS2", "OS/2 Metric Data"}};
  // Stops the test on a wrong count, since widget(i) gives null past the last page.
  ASSERT_EQ(4, pages->count());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kTabs[i][0]);
    EXPECT_EQ(kTabs[i][0], pages->widget(i)->objectName().toStdString());
    EXPECT_EQ(kTabs[i][1], pages->tabText(i).toStdString());
  }
  EXPECT_TRUE(form.ui.BitBtn1->isDefault());
  EXPECT_FALSE(form.ui.BitBtn2->isDefault());
  EXPECT_FALSE(form.ui.BitBtn3->isDefault());
  // Building the form must not show it; only exec() does.
  EXPECT_FALSE(form.isVisible());
}

TEST(OptionsForm, FirstOpeningShowsOs2PageAndDisabledEmptyHeader) {
  TOptionsForm form;
  ExecWith(form, [&] {
    // Read before any page is chosen, so this is the page that the opening itself brings to the
    // front.
    EXPECT_EQ(form.ui.OS2, form.ui.PageControl1->currentWidget());
    EXPECT_TRUE(form.ui.OS2->isVisible());
    EXPECT_TRUE(form.ui.CheckBox17->isVisible());
    form.ui.PageControl1->setCurrentWidget(form.ui.Header);
    // isVisible() is true only for the current page of a shown window, so this has to run inside
    // exec(). The page can be selected although it is disabled.
    EXPECT_TRUE(form.ui.Header->isVisible());
    EXPECT_FALSE(form.ui.Header->isEnabled());
    EXPECT_TRUE(form.ui.Header->findChildren<QWidget*>().isEmpty());
    form.ui.BitBtn2->click();
  });
}

// One way to close the window, run inside exec(), and the value that exec() must then return.
struct CloseCase {
  const char* name;
  std::function<void(TOptionsForm&)> close;
  int result;
};

// Cancelling gives 2, not the 0 of QDialog::Rejected, so callers cannot compare the result with
// that constant.
TEST(OptionsForm, ExecGivesOneAfterOkAndTwoAfterCancel) {
  const CloseCase kCases[] = {
      {"Enter", [](TOptionsForm& f) { PressKey(f, Qt::Key_Return); }, 1},
      {"KeypadEnter", [](TOptionsForm& f) { PressKey(f, Qt::Key_Enter); }, 1},
      {"OkButton", [](TOptionsForm& f) { f.ui.BitBtn1->click(); }, 1},
      {"Escape", [](TOptionsForm& f) { PressKey(f, Qt::Key_Escape); }, 2},
      {"CancelButton", [](TOptionsForm& f) { f.ui.BitBtn2->click(); }, 2},
      {"CloseBox", [](TOptionsForm& f) { f.close(); }, 2},
  };
  for (const CloseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, so that focus and state from one way of closing do not reach the
    // next.
    TOptionsForm form;
    EXPECT_EQ(c.result, ExecWith(form, [&] { c.close(form); }));
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(OptionsForm, HelpLeavesTheWindowOpen) {
  TOptionsForm form;
  // Starts false and is set only inside the callback, after Help was clicked.
  bool openAfterHelp = false;
  const int result = ExecWith(form, [&] {
    const std::string before = Snapshot(form);
    form.ui.BitBtn3->click();
    // Lets events posted by the click run first, so that a window opened or closed with a delay is
    // noticed as well.
    QApplication::processEvents();
    openAfterHelp = form.isVisible() && QApplication::activeModalWidget() == &form;
    EXPECT_EQ(before, Snapshot(form));
    for (QWidget* window : QApplication::topLevelWidgets()) {
      EXPECT_TRUE(window == &form || !window->isVisible()) << "another window opened";
    }
    // Help must not close the form, so this key press does, and the result 2 below comes from it.
    PressKey(form, Qt::Key_Escape);
  });
  EXPECT_TRUE(openAfterHelp);
  EXPECT_EQ(2, result);
}

TEST(OptionsForm, TabGoesFromPagesToOkCancelHelp) {
  TOptionsForm form;
  ExecWith(form, [&] {
    // Gives the walk a fixed start, whatever had the focus when the window opened.
    form.ui.BitBtn1->setFocus();
    PressKey(form, Qt::Key_Tab);
    EXPECT_EQ(form.ui.BitBtn2, form.focusWidget());
    PressKey(form, Qt::Key_Tab);
    EXPECT_EQ(form.ui.BitBtn3, form.focusWidget());
    PressKey(form, Qt::Key_Tab);
    QWidget* next = form.focusWidget();
    // The focus may land on a widget inside the tab control, such as its tab bar, so descendants
    // count too.
    EXPECT_TRUE(next == form.ui.PageControl1 || form.ui.PageControl1->isAncestorOf(next));
    PressKey(form, Qt::Key_Escape);
  });
}

TEST(OptionsForm, KeepsWhatTheUserLeftAfterCancel) {
  TOptionsForm form;
  std::string left;
  ExecWith(form, [&] {
    form.ui.PageControl1->setCurrentWidget(form.ui.Name);
    // CheckBox15 starts on and CheckBox4 off, so the clicks turn the first off and the second on.
    // RadioGroup3 starts with no choice.
    form.ui.CheckBox15->click();
    form.ui.CheckBox4->click();
    form.ui.RadioGroup3Item1->click();
    form.ui.Edit2->setText(QStringLiteral("#"));
    left = Snapshot(form);
    form.ui.BitBtn2->click();
  });
  // Opens the same form object again, because the state is kept in its widgets. The page is kept
  // too: Name stays in front, not the OS2 page of a first opening.
  ExecWith(form, [&] {
    // Comparing snapshots alone would also pass if the clicks had changed nothing; this shows that
    // a change took place and lasted.
    EXPECT_FALSE(form.ui.CheckBox15->isChecked());
    EXPECT_EQ(form.ui.Name, form.ui.PageControl1->currentWidget());
    EXPECT_EQ(left, Snapshot(form));
    form.ui.BitBtn2->click();
  });
}

TEST(OptionsForm, EveryControlFitsItsParentAndItsCaption) {
  TOptionsForm form;
  ExecWith(form, [&] {
    // Controls on a page are visible only while it is in front, so each page is brought up in
    // turn. The tab widget and the three bottom buttons are checked again on each pass.
    for (int i = 0; i < form.ui.PageControl1->count(); ++i) {
      form.ui.PageControl1->setCurrentIndex(i);
      QApplication::processEvents();
      for (const ControlCase& c : kControls) {
        auto* w = form.findChild<QWidget*>(c.name);
        if (!w->isVisible()) continue;
        SCOPED_TRACE(c.name);
        // Both rectangles are in the parent's coordinates, so a control reaching even one pixel
        // over the edge fails.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << "parent " << w->parentWidget()->width() << "x" << w->parentWidget()->height();
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
          // Only the width is compared, as a caption that is too long gets cut off. Group box
          // titles and edit boxes are not covered.
          EXPECT_LE(w->sizeHint().width(), w->width());
        }
      }
    }
    form.ui.BitBtn2->click();
  });
}

}  // namespace

// The test's own main, for a build of this file alone. Weak, so that a shared
// main of the window tests, linked into the same program, is the one used.
__attribute__((weak)) int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when built. A value already set in
  // the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Takes the test options out of argv before Qt reads what is left.
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
