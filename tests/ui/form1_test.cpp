// SPDX-License-Identifier: MIT
// The main window: its controls and menu as designed, the directory chooser,
// the edit keys, the frame, and the scan behind "&Traiter".
#include "ui/form1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QSet>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scan/scan.h"
#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/form1_controls.h"
#include "tests/ui/modal_boxes.h"
#include "tests/ui/qt_printers.h"
#include "ui/controls/form_support.h"
#include "ui/controls/menu_keys.h"
#include "ui/controls/message_box.h"
#include "ui/desktop_open.h"
#include "ui/options_form.h"
#include "ui/window_scan_host.h"

namespace {

using vz::DirectoryListBox;
using vz::test::ModalBoxes;
using vz::test::OnModal;
using vz::test::ReadFile;
using vz::test::TempDir;

// getcwd gives the physical path, with links resolved, so tests can compare it with the directory
// that a link leads to. A failure, such as a path too long for the buffer, gives an empty string,
// which no expected path equals.
std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// The bytes are read as UTF-8, which is how the accented names and captions in this file are
// written.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The main window, built in a temporary directory that is the process's
// working directory when the window starts; the directory is restored after.
class MainWindow : public testing::Test {
 protected:
  // The order matters: the starting directory is noted before it is left, and the form is built
  // after chdir because its directory list starts on the working directory. A failed ASSERT here
  // skips the test's body, but TearDown still runs.
  void SetUp() override {
    startDirectory_ = WorkingDirectory();
    ASSERT_EQ(0, chdir(root_.path().c_str()));
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    controls_.emplace(*form_);
    form_->show();
    // Geometry, focus and painting are checked by the tests, so none starts before the window is
    // really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override {
    // The global pointer is cleared before the form is destroyed, so that nothing reached during
    // destruction can follow it to a dying window. The process then leaves the temporary directory
    // before root_ is destroyed. Opening a directory in a test moves the working directory, hence
    // the return to the starting one for the next test.
    Form1 = nullptr;
    form_.reset();
    ASSERT_EQ(0, chdir(startDirectory_.c_str()));
  }

  // Valid from SetUp, which fills controls_, until TearDown destroys the form that the pointers
  // lead to.
  const vz::test::Form1Controls& ui() const { return *controls_; }

  // Makes `path` a directory and returns it.
  std::string MakeDir(const std::string& path) {
    // Missing parents are created too, and a directory that already exists is accepted. A failure
    // throws, which ends the test.
    std::filesystem::create_directories(path);
    return path;
  }

  // Opens `path` in the directory list, as a double click on its entry does.
  void Open(const std::string& path) { ASSERT_TRUE(ui().RepSource->setDirectory(path)); }

  // Presses "&Traiter" while the boxes get these answers; returns the boxes.
  std::vector<vz::test::SeenBox> Traiter(std::vector<QMessageBox::StandardButton> answers = {}) {
    // The answers must be in place before the click: the scan and its modal boxes run inside
    // mouseClick, which returns after the last box is closed. An empty result therefore means that
    // the scan asked nothing and reported no error.
    ModalBoxes boxes(std::move(answers));
    QTest::mouseClick(ui().BitBtn3, Qt::LeftButton);
    return boxes.seen();
  }

  // Members are destroyed in reverse order: the pointers to the controls, then the form if it is
  // still there, then the temporary directory.
  std::string startDirectory_;
  TempDir root_;
  std::unique_ptr<TForm1> form_;
  std::optional<vz::test::Form1Controls> controls_;
};

// The first line of a report on `directory` (CP1252, "é" as 0xE9).
std::string FirstLine(const std::string& directory) {
  // The escape ends after E9 because "p" is not a hexadecimal digit. The directory is appended
  // byte for byte. Tests look for this line at position 0 of the report, which proves both the
  // heading and the directory scanned.
  return "Exploration du r\xE9pertoire : " + directory + "\r\n";
}

// ---- the controls and the menu as designed ----

struct ControlCase {
  // Looked up as the object name, below the window.
  const char* name;
  // Compared with the widget's own meta-object, so a class derived from the expected one does not
  // pass.
  const char* className;
  QRect design;         // 96-dpi design pixels, in the client area below the menu bar
  // A null caption is not compared, whereas an empty one demands that the widget show no text, as
  // for SpeedButton2.
  const char* caption;  // text, or title of the group box
  const char* hint;     // tooltip; nullptr for none
};

// Texts are compared letter for letter, with their accents and access-key marks. The rows with a
// hint add up to the total that ControlsAreThoseOfTheForm counts, so a hint added here changes
// that number as well.
const ControlCase kControls[] = {
    {"Label1", "QLabel", {7, 261, 33, 13}, "Sortie :", nullptr},
    {"SpeedButton1", "vz::SpeedButton", {176, 260, 25, 29}, "...", "Choisir le fichier de sortie."},
    {"SpeedButton2", "vz::SpeedButton", {202, 260, 23, 29}, "", nullptr},
    {"GroupBox1", "QGroupBox", {7, 7, 215, 247}, "Répertoire source", nullptr},
    {"DriveComboBox1",
     "vz::DriveComboBox",
     {20, 33, 189, 19},
     nullptr,
     "Séléctionnez le lecteur ou se trouvent les TTF."},
    {"RepSource",
     "vz::DirectoryListBox",
     {20, 52, 189, 183},
     nullptr,
     "Séléctionnez le répertoire ou se trouvent les TTF. Attention, il doit être ouvert."},
    {"BitBtn1",
     "vz::BitBtn",
     {234, 247, 105, 33},
     "&Close",
     "Non, vous n'allez pas déja nous quitter ?"},
    {"BitBtn2", "vz::BitBtn", {234, 208, 105, 33}, "&Help", "Pour avoir un peu d'aide."},
    {"BitBtn3",
     "vz::BitBtn",
     {234, 13, 105, 33},
     "&Traiter",
     "Trouve les informations métriques des fontes TTF du répertoire source et enregistre dans "
     "le fichier sortie."},
    {"NameSortie",
     "QLineEdit",
     {46, 260, 123, 21},
     nullptr,
     "Entrez le nom du fichier dans lequel seront enregistrées les informations."},
    {"BitBtn4", "vz::BitBtn", {234, 176, 105, 33}, "&Spécifications", nullptr},
};

// A group box has a title and no "text" property, so it is asked first. For another widget without
// that property the result is an empty string.
QString Caption(const QWidget* widget) {
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return widget->property("text").toString();
}

TEST_F(MainWindow, ControlsAreThoseOfTheForm) {
  // The rectangles of the table are in 96-dpi pixels and can be compared directly at scale 1
  // alone, so another scale ends the test here instead of failing on each control.
  ASSERT_DOUBLE_EQ(1.0, vz::DesignScale(form_.get(), 96));
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* widget = form_->findChild<QWidget*>(c.name);
    ASSERT_NE(nullptr, widget);
    // The controls drawn inside the group box are not its children. RepSource at 20, 52 lies
    // within GroupBox1 but is placed from the corner of the client area, like the box itself.
    EXPECT_EQ(ui().ClientArea, widget->parentWidget());
    EXPECT_STREQ(c.className, widget->metaObject()->className());
    if (widget == ui().Label1) {
      // The label fits its caption; its left and top edges are the designed ones.
      EXPECT_EQ(c.design.topLeft(), widget->pos());
      // The caption is not cut, and the next check keeps the label clear of the edit box that
      // starts at x = 46.
      EXPECT_LE(widget->sizeHint().width(), widget->width());
      EXPECT_LT(widget->geometry().right(), ui().NameSortie->x());
    } else {
      EXPECT_EQ(c.design, widget->geometry());
    }
    if (c.caption != nullptr) {
      EXPECT_EQ(QString::fromUtf8(c.caption), Caption(widget));
    }
    // A row without a hint requires an empty tooltip.
    EXPECT_EQ(c.hint != nullptr ? QString::fromUtf8(c.hint) : QString(), widget->toolTip());
  }
  // No other widget of the window has a hint.
  int hints = 0;
  // The search covers inner widgets too, such as the parts of a combo box, so a hint on one of
  // them would raise the count above that of the table.
  for (const QWidget* widget : form_->findChildren<QWidget*>())
    hints += !widget->toolTip().isEmpty();
  EXPECT_EQ(7, hints);

  EXPECT_EQ(vz::BitBtn::bkClose, ui().BitBtn1->kind());
  EXPECT_EQ(vz::BitBtn::bkHelp, ui().BitBtn2->kind());
  EXPECT_EQ(vz::BitBtn::bkRetry, ui().BitBtn3->kind());
  EXPECT_EQ(vz::BitBtn::bkHelp, ui().BitBtn4->kind());
  // With no default button, Enter pressed in another control does not start a scan or close the
  // window.
  for (vz::BitBtn* button : {ui().BitBtn1, ui().BitBtn2, ui().BitBtn3, ui().BitBtn4}) {
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(button->isDefault() || button->autoDefault());
  }
  // actualSize does not enlarge a small picture, so a smaller or missing icon would give another
  // size.
  EXPECT_EQ(QSize(20, 20), ui().SpeedButton2->icon().actualSize(QSize(20, 20)));
  EXPECT_EQ(16, ui().RepSource->itemHeight());
  // The largest int, in place of the 32767 characters that QLineEdit allows by default: a long
  // path is not cut.
  EXPECT_EQ(2147483647, ui().NameSortie->maxLength());
  EXPECT_EQ("Form1", form_->objectName());
  EXPECT_EQ(ui().ClientArea, ui().SaveDialog1->parentWidget());
  EXPECT_TRUE(ui().SaveDialog1->isHidden());
}

TEST_F(MainWindow, AccessKeysPressTheButtons) {
  ui().NameSortie->setText(Q(root_ / "rapport.txt"));  // Alt+T runs a scan
  form_->activateWindow();
  // Access keys act in the active window, so the keys wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  // Alt+C is left out because it closes the window; the test of the end of the program presses it.
  const std::pair<Qt::Key, QPushButton*> keys[] = {
      {Qt::Key_H, ui().BitBtn2}, {Qt::Key_T, ui().BitBtn3}, {Qt::Key_S, ui().BitBtn4}};
  for (const auto& [key, button] : keys) {
    SCOPED_TRACE(button->objectName().toStdString());
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(form_.get(), key, Qt::AltModifier);
    if (clicked.isEmpty()) clicked.wait(1000);  // a button pressed by its key shows the press first
    EXPECT_EQ(1, clicked.count());
  }
  // The scan started by Alt+T has ended, and the key pressed after it left the status line as it
  // was.
  EXPECT_EQ("Fin de l'exploration.", ui().StatusBar1->simpleText());
}

// The window icon and the magnifying glass: their sizes, at most 16 colours.
TEST(Pictures, SizesAndSixteenColours) {
  vz::PrepareForms();
  const std::pair<const char*, QSize> pictures[] = {
      {":/images/vezuzada.xpm", {32, 32}},      {":/images/loupe.xpm", {20, 20}},
      {":/images/bitbtn_close.xpm", {16, 16}},  {":/images/bitbtn_help.xpm", {16, 16}},
      {":/images/bitbtn_retry.xpm", {16, 16}},  {":/images/folder_open.xpm", {16, 16}},
      {":/images/folder_closed.xpm", {16, 16}}, {":/images/folder_current.xpm", {16, 16}}};
  for (const auto& [path, size] : pictures) {
    SCOPED_TRACE(path);
    // A resource that does not exist gives a null image, which the ASSERT reports before the size
    // is compared.
    const QImage image(QString::fromLatin1(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, image.size());
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        // Fully transparent pixels do not count as a colour, so a picture may have 16 visible
        // colours and a transparent background.
        if (qAlpha(pixel) != 0) colours.insert(pixel);
      }
    }
    EXPECT_LE(colours.size(), 16);
  }
}

// At another screen resolution the form scales every place and size.
TEST_F(MainWindow, ScalingMovesAndSizesEveryControl) {
  // The edges are rounded, not the sizes. For BitBtn3 the top is 13 x 1.25 = 16.25, so 16, and the
  // bottom is 46 x 1.25 = 57.5, so 58: the height is 42, where 33 x 1.25 = 41.25 would give 41.
  // Edges that touch in the design thus still touch after scaling.
  vz::ScaleControls(form_.get(), 1.25);
  EXPECT_EQ(QRect(293, 16, 131, 42), ui().BitBtn3->geometry());     // 234, 13, 105 x 33
  EXPECT_EQ(QRect(25, 65, 236, 229), ui().RepSource->geometry());   // 20, 52, 189 x 183
  // The width shows the same rule the other way: the left edge 57.5 becomes 58, the right edge 169
  // x 1.25 = 211.25 becomes 211, so 153 remain, although 123 x 1.25 = 153.75 would round to 154.
  EXPECT_EQ(QRect(58, 325, 153, 26), ui().NameSortie->geometry());  // 46, 260, 123 x 21
  // The row height follows the scale too, 16 x 1.25 = 20, as does the height of the status bar,
  // whose minimum and maximum stay equal to keep it fixed.
  EXPECT_EQ(20, ui().RepSource->itemHeight());
  EXPECT_EQ(20, ui().StatusBar1->minimumHeight());
  EXPECT_EQ(20, ui().StatusBar1->maximumHeight());
}

TEST_F(MainWindow, StartsOnTheWorkingDirectory) {
  EXPECT_EQ(root_.path(), ui().RepSource->directory());
  EXPECT_EQ(Q(vz::DefaultReportName()), ui().NameSortie->text());
  EXPECT_EQ(0, ui().NameSortie->cursorPosition());  // the name shows from its start
  EXPECT_EQ(QString(), ui().StatusBar1->simpleText());
  // The expected drive is worked out from the temporary directory, which may be on a file system
  // of its own or on the one mounted at "/".
  EXPECT_EQ(QStorageInfo(Q(root_.path())).rootPath(), ui().DriveComboBox1->drive());
}

TEST_F(MainWindow, KeyboardOrderAndControlsWithoutFocus) {
  QStringList order;
  // The focus chain is a ring, so the walk ends when it is back at the form.
  for (QWidget* w = form_->nextInFocusChain(); w != form_.get(); w = w->nextInFocusChain()) {
    // The chain also holds hidden, disabled and inner widgets. What remains after this filter is
    // what the Tab key can stop on. Visibility is asked relative to the form, so it does not
    // depend on the window being shown.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form_.get()) && w->isEnabled()) {
      order << w->objectName();
    }
  }
  EXPECT_EQ(QStringList({"DriveComboBox1", "RepSource", "BitBtn1", "BitBtn2", "BitBtn3",
                         "NameSortie", "BitBtn4"}),
            order);
  // The list's type is spelled out because the pointers are of different classes, from which none
  // could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{
           ui().Label1, ui().SpeedButton1, ui().SpeedButton2, ui().GroupBox1, ui().StatusBar1}) {
    EXPECT_EQ(Qt::NoFocus, w->focusPolicy()) << w->objectName().toStdString();
  }
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  // The focus starts on the first control of the keyboard order.
  EXPECT_EQ(ui().DriveComboBox1, QApplication::focusWidget());
}

// One entry of the menu tree: its depth, caption, name (empty for the blank
// entries without one), enabled state, shortcut code and whether it opens a
// drop-down.
struct MenuRow {
  // 0 for an entry of the menu bar, one more for each drop-down above it.
  int depth;
  QString caption;
  QString name;
  bool enabled;
  // 0 when the entry has no shortcut; the test of ShortCutCode shows how the other codes are made
  // up.
  int shortcut;
  bool dropDown;
  // Lets whole menu trees be compared as vectors, in one check.
  bool operator==(const MenuRow&) const = default;
};

// GoogleTest finds this function through the namespace of MenuRow and uses it to show rows that
// differ; without it a failure would print raw bytes.
void PrintTo(const MenuRow& r, std::ostream* os) {
  *os << r.depth << " '" << r.caption.toStdString() << "' " << r.name.toStdString()
      << (r.enabled ? " on " : " off ") << r.shortcut << (r.dropDown ? " v" : "");
}

// Adds an entry, then what its drop-down holds, before the next entry, so the rows come in the
// order in which the menu reads from top to bottom.
void Walk(const QList<QAction*>& actions, int depth, std::vector<MenuRow>* rows) {
  for (QAction* action : actions) {
    QMenu* menu = action->menu();
    // For an entry with a drop-down the name belongs to the QMenu, not to the action that opens
    // it. The cast gives both branches one type.
    const QObject* named = menu != nullptr ? static_cast<QObject*>(menu) : action;
    rows->push_back({depth, action->text(), named->objectName(), action->isEnabled(),
                     vz::ShortCutCode(action->shortcut()), menu != nullptr});
    if (menu != nullptr) Walk(menu->actions(), depth + 1, rows);
  }
}

TEST_F(MainWindow, MenuTreeAsDesigned) {
  // The enabled state is the entry's own: "&Récuperer" is off while the entries inside it are on.
  // The rows with an empty caption are ordinary entries and hold their place in the order.
  const std::vector<MenuRow> expected = {
      {0, "&Fichier", "Fichier1", true, 0, true},
      {1, "", "", true, 0, false},
      {1, "&Quitter", "Quitter1", true, 0, false},
      {0, "&Edition", "Edition1", true, 0, true},
      {1, "&Annuler", "Annuler1", false, 0, false},
      {1, " ", "N1", true, 0, false},
      {1, "&Couper", "Couper1", false, 8238, false},
      {1, "Co&pier", "Copier1", false, 16429, false},
      {1, "Col&ler", "Coller1", false, 8237, false},
      {0, "&Polices", "Polices1", false, 0, true},
      {1, "&Charger", "Charger1", false, 0, false},
      {1, "&Installer", "Installer1", false, 0, false},
      {1, "&Désinstaller", "Dsinstaller1", false, 0, false},
      {1, "Co&pier", "Copier2", false, 0, false},
      {1, "&Voir", "Voir1", false, 0, false},
      {0, "&Récuperer", "Rcuperer1", false, 0, true},
      {1, "Metrix data", "Metrixdata1", true, 0, false},
      {1, "", "", true, 0, false},
      {1, "head - Font Header Data", "headFontHeaderData1", true, 0, false},
      {1, "hhea - Horizontal Header Data", "hheaHorizontalHeaderData1", true, 0, false},
      {1, "vhea - Vertical Header Data", "vheaVerticalHeaderData1", true, 0, false},
      {1, "maxp - Max Profile Data", "maxpMaxProfileData1", true, 0, false},
      {1, "name - Naming Data", "nameNamingData1", true, 0, false},
      {1, "OS/2 - Windows metric data", "OS2Windowsmetricdata1", true, 0, false},
      {1, "", "", true, 0, false},
      {1, "Autres tables ...", "Autrestables1", true, 0, false},
      {0, "&Options", "Options1", true, 0, false},
      {0, "", "", true, 0, false},
      {0, "&Aide", "Aide1", true, 0, true},
      {1, "&Sommaire", "Sommaire1", true, 112, false},
      {1, "&Index", "Index1", true, 8304, false},
      {1, "&A propos", "Apropos1", true, 0, false},
  };
  std::vector<MenuRow> rows;
  Walk(ui().MainMenu1->actions(), 0, &rows);
  EXPECT_EQ(expected, rows);
  EXPECT_EQ("MainMenu1", ui().MainMenu1->objectName());

  // No entry is a separator line, checkable, or has a column break but the first of "&Fichier".
  for (QAction* action : form_->findChildren<QAction*>()) {
    // The blank entries are thus plain actions without text; turning one into a separator would
    // fail here, though its row in the table would stay the same.
    EXPECT_FALSE(action->isSeparator() || action->isCheckable());
  }
  // "Break" is a dynamic property. An action that lacks it returns an invalid value, which is what
  // the count below relies on.
  EXPECT_EQ("mbBreak", ui().Fichier1->actions().constFirst()->property("Break").toString());
  int breaks = 0;
  for (QAction* action : form_->findChildren<QAction*>())
    breaks += action->property("Break").isValid();
  EXPECT_EQ(1, breaks);

  // The key names that the drop-downs show beside the entries.
  const std::pair<QAction*, const char*> names[] = {{ui().Couper1, "Shift+Del"},
                                                    {ui().Copier1, "Ctrl+Ins"},
                                                    {ui().Coller1, "Shift+Ins"},
                                                    {ui().Sommaire1, "F1"},
                                                    {ui().Index1, "Shift+F1"}};
  // These are the names that the platform shows, so the expected texts are those of a desktop that
  // writes modifiers as words.
  for (const auto& [action, keys] : names) {
    EXPECT_EQ(keys, action->shortcut().toString(QKeySequence::NativeText));
  }
}

TEST(ShortCutCode, KeyCodeAndModifiers) {
  // A code is the key's number plus a fixed amount for the modifier. F1 is 112 and Shift+F1 is
  // 8304, so Shift adds 8192; Ctrl+X is 16472, which is 16384 for Ctrl plus 88, the code of the
  // letter X. Alt adds 0x8000 in the same way. An empty sequence gives 0.
  const std::pair<const char*, int> cases[] = {
      {"Shift+Del", 8238}, {"Ctrl+Ins", 16429}, {"Shift+Ins", 8237}, {"F1", 112},
      {"Shift+F1", 8304},  {"Ctrl+X", 16472},   {"Alt+F4", 0x8073},  {"", 0}};
  for (const auto& [keys, code] : cases) {
    EXPECT_EQ(code, vz::ShortCutCode(QKeySequence(QString::fromLatin1(keys)))) << keys;
  }
}

// ---- keys ----

struct EditKeyCase {
  const char* name;
  // Key and modifiers in one value; keyClick needs them apart, so the test splits them again.
  QKeyCombination keys;
  const char* text;       // NameSortie's text after the key
  const char* clipboard;  // the clipboard's text after the key
};

// Shift+Del, Ctrl+Ins and Shift+Ins belong to menu entries that are disabled. The menu still takes
// these keys, so the edit box must not cut, copy or paste on them. Ctrl+X, Ctrl+C and Ctrl+V are
// no entry's shortcut and reach the edit box, which acts on them as usual.
TEST_F(MainWindow, MenuTakesItsShortcutsFromTheEditBox) {
  // Before each key: "abc" selected whole, "xyz" on the clipboard.
  const EditKeyCase cases[] = {
      {"Shift+Del", Qt::ShiftModifier | Qt::Key_Delete, "abc", "xyz"},
      {"Ctrl+Ins", Qt::ControlModifier | Qt::Key_Insert, "abc", "xyz"},
      {"Shift+Ins", Qt::ShiftModifier | Qt::Key_Insert, "abc", "xyz"},
      {"Ctrl+X", Qt::ControlModifier | Qt::Key_X, "", "abc"},
      {"Ctrl+C", Qt::ControlModifier | Qt::Key_C, "abc", "abc"},
      {"Ctrl+V", Qt::ControlModifier | Qt::Key_V, "xyz", "xyz"},
  };
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  ui().NameSortie->setFocus();
  for (const EditKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Text, selection and clipboard are set again for each key, since Ctrl+X leaves the box empty
    // and Ctrl+C changes the clipboard.
    ui().NameSortie->setText("abc");
    ui().NameSortie->selectAll();
    QApplication::clipboard()->setText("xyz");
    QTest::keyClick(ui().NameSortie, c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_EQ(c.text, ui().NameSortie->text());
    EXPECT_EQ(c.clipboard, QApplication::clipboard()->text());
  }
}

TEST_F(MainWindow, HelpKeysRunTheirEntriesFromAnyControl) {
  // The spies live through the whole loop, so their counts are totals: one F1 and one Shift+F1 on
  // four controls give 4 and 4. A higher count would mean that one key ran both entries or ran its
  // entry twice.
  QSignalSpy sommaire(ui().Sommaire1, &QAction::triggered);
  QSignalSpy index(ui().Index1, &QAction::triggered);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  for (QWidget* control : std::initializer_list<QWidget*>{ui().NameSortie, ui().RepSource,
                                                          ui().DriveComboBox1, ui().BitBtn3}) {
    // The entry must run whichever control has the focus, including those that handle keys
    // themselves, such as the list and the edit box.
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    QTest::keyClick(control, Qt::Key_F1, Qt::ShiftModifier);
  }
  EXPECT_EQ(4, sommaire.count());
  EXPECT_EQ(4, index.count());
}

// ---- the frame ----

TEST_F(MainWindow, FrameAsDesigned) {
  EXPECT_EQ("Vezuzada", form_->windowTitle());
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(QPoint(222, 68), form_->pos());
  // The height of the menu bar depends on style and font, so it is measured and the rest is given
  // relative to it. The 306 pixels below it are 290 for the client area and 16 for the status bar.
  const int menuHeight = ui().MainMenu1->height();
  EXPECT_EQ(QSize(351, menuHeight + 306), form_->size());
  EXPECT_EQ(QRect(0, 0, 351, 290), ui().ClientArea->geometry().translated(0, -menuHeight));
  EXPECT_EQ(QRect(0, menuHeight + 290, 351, 16), ui().StatusBar1->geometry());
  EXPECT_FALSE(ui().StatusBar1->isSizeGripEnabled());
  EXPECT_TRUE(form_->windowIcon().availableSizes().contains(QSize(32, 32)));
}

TEST_F(MainWindow, ResizingMovesOnlyTheStatusBar) {
  // Places are noted before the first resize and compared after each one, so a shift that builds
  // up over several sizes is caught as well.
  std::vector<std::pair<QWidget*, QRect>> places;
  for (QWidget* w : ui().ClientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    places.emplace_back(w, w->geometry());
  }
  // One size larger than the design, one smaller in both directions, and one a single pixel wider
  // than the designed 351.
  for (const QSize size : {QSize(640, 480), QSize(200, 150), QSize(352, 500)}) {
    SCOPED_TRACE(size.width());
    form_->resize(size);
    QTest::qWait(20);
    // A window system may refuse a size, and the places below would then prove nothing.
    ASSERT_EQ(size, form_->size());
    for (const auto& [widget, place] : places) {
      EXPECT_EQ(place, widget->geometry()) << widget->objectName().toStdString();
    }
    // At 640 x 480 the bar must be at y = 464, 640 wide and still 16 high.
    EXPECT_EQ(QRect(0, size.height() - 16, size.width(), 16), ui().StatusBar1->geometry());
  }
}

// ---- the directory chooser ----

QStringList Entries(const DirectoryListBox& list) {
  // Writes each entry as dots for its level, a mark for its kind, then its name. With /tmp/x open,
  // the list reads "+ /", ".+ tmp", "..* x", and a subdirectory of x starts with "...-". The name
  // is filled in last, so a percent sign in it cannot be taken for a place to fill.
  QStringList entries;
  for (int i = 0; i < list.count(); ++i) {
    const QListWidgetItem* item = list.item(i);
    // The mark is picked with the entry's kind as index, so the order must follow the values 0, 1
    // and 2 of that role.
    const char kinds[] = {'+', '*', '-'};  // above, current, below
    entries << QString("%1%2 %3")
                   .arg(QString(item->data(DirectoryListBox::kLevelRole).toInt(), QChar('.')))
                   .arg(kinds[item->data(DirectoryListBox::kKindRole).toInt()])
                   .arg(item->text());
  }
  return entries;
}

// The entries of the path down to `path`: "/" and its parts.
QStringList PathEntries(const std::string& path) {
  // Meant for a path below "/", since "/" is written as a level above. The leading slash yields an
  // empty part, which is skipped: /tmp/x has two parts, at levels 1 and 2, and the last one gets
  // the mark of the current directory.
  QStringList entries{"+ /"};
  const QStringList parts = Q(path).split('/', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    entries << QString("%1%2 %3")
                   .arg(QString(i + 1, QChar('.')))
                   .arg(i + 1 == parts.size() ? '*' : '+')
                   .arg(parts[i]);
  }
  return entries;
}

TEST_F(MainWindow, DirectoryListShowsThePathThenTheSortedSubdirectories) {
  for (const char* name : {"gamma", "alpha", "beta", ".cache"}) MakeDir(root_ / name);
  // A plain file, which must not appear in the list.
  root_.Write("fichier.ttf", "x");
  // The target is relative, so it is resolved from the directory that holds the link. A link to a
  // directory is listed among the subdirectories under its own name.
  ASSERT_EQ(0, symlink("alpha", (root_ / "lien").c_str()));
  Open(root_.path());
  // The number of parts is the level of the opened directory; its subdirectories are one deeper.
  const int depth = static_cast<int>(Q(root_.path()).split('/', Qt::SkipEmptyParts).size());
  const QString below(depth + 1, QChar('.'));
  EXPECT_EQ(PathEntries(root_.path()) +
                QStringList({below + "- .cache", below + "- alpha", below + "- beta",
                             below + "- gamma", below + "- lien"}),
            Entries(*ui().RepSource));
  // "/" takes row 0, so the row of the opened directory equals its level.
  EXPECT_EQ(depth, ui().RepSource->currentRow());
}

TEST_F(MainWindow, HighlightChangesNothingOpeningMakesCurrent) {
  const std::string alpha = MakeDir(root_ / "alpha");
  MakeDir(root_ / "beta");
  Open(root_.path());
  // Created after Open, so it counts what the keys cause and not the first opening.
  QSignalSpy changed(ui().RepSource, &DirectoryListBox::DirectoryChanged);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  ui().RepSource->setFocus();

  // Opening leaves the highlight on the current directory, so one step down reaches the first
  // subdirectory.
  QTest::keyClick(ui().RepSource, Qt::Key_Down);  // "alpha" highlighted
  ASSERT_EQ("alpha", ui().RepSource->currentItem()->text());
  EXPECT_EQ(root_.path(), ui().RepSource->directory());
  EXPECT_EQ(root_.path(), WorkingDirectory());
  EXPECT_EQ(0, changed.count());

  QTest::keyClick(ui().RepSource, Qt::Key_Return);  // opened
  // Opening moves three things together: the list's directory, the working directory of the
  // process and the entries shown. The signal comes once for the whole change.
  EXPECT_EQ(alpha, ui().RepSource->directory());
  EXPECT_EQ(alpha, WorkingDirectory());
  EXPECT_EQ(PathEntries(alpha), Entries(*ui().RepSource));
  EXPECT_EQ(1, changed.count());

  // A double click on a level above opens it.
  const int parentRow = ui().RepSource->count() - 2;
  QTest::qWait(20);  // the list lays out its new entries
  // The rectangle is in the coordinates of the viewport, which is why the clicks go to the
  // viewport and not to the list.
  const QRect rect = ui().RepSource->visualItemRect(ui().RepSource->item(parentRow));
  QTest::mouseClick(ui().RepSource->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(alpha, ui().RepSource->directory());  // one click only highlights
  QTest::mouseDClick(ui().RepSource->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(root_.path(), ui().RepSource->directory());
  EXPECT_EQ(root_.path(), WorkingDirectory());
}

TEST_F(MainWindow, OpenedLinkBecomesItsPhysicalDirectory) {
  const std::string alpha = MakeDir(root_ / "alpha");
  ASSERT_EQ(0, symlink("alpha", (root_ / "lien").c_str()));
  Open(root_.path());
  const QList<QListWidgetItem*> link = ui().RepSource->findItems("lien", Qt::MatchExactly);
  ASSERT_EQ(1, link.size());
  // The highlight is not needed here, as openEntry takes the row. Both the list and the process
  // must end up in "alpha", so the name of the link does not appear in later paths or reports.
  ASSERT_TRUE(ui().RepSource->openEntry(ui().RepSource->row(link[0])));
  EXPECT_EQ(alpha, ui().RepSource->directory());
  EXPECT_EQ(alpha, WorkingDirectory());
}

TEST_F(MainWindow, DirectoryThatCannotBeEnteredKeepsThePreviousOne) {
  const std::string gone = MakeDir(root_ / "parti");
  Open(root_.path());
  const QStringList before = Entries(*ui().RepSource);
  // Removed after the list was read, so its entry is still there but can no longer be entered.
  ASSERT_EQ(0, rmdir(gone.c_str()));

  // In place before the entry is opened, because the error box is modal and openEntry does not
  // return until it is answered.
  ModalBoxes boxes({QMessageBox::Ok});
  EXPECT_FALSE(ui().RepSource->openEntry(ui().RepSource->count() - 1));
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ("Vezuzada", boxes.seen()[0].caption);
  EXPECT_EQ("File not found.", boxes.seen()[0].text);
  EXPECT_EQ(QMessageBox::Critical, boxes.seen()[0].icon);
  EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), boxes.seen()[0].buttons);
  EXPECT_EQ(root_.path(), ui().RepSource->directory());
  EXPECT_EQ(root_.path(), WorkingDirectory());
  // The list is not read again after a failure: the entry of the removed directory is still shown.
  EXPECT_EQ(before, Entries(*ui().RepSource));
}

TEST_F(MainWindow, DriveChoiceSwitchesAtOnce) {
  vz::DriveComboBox& drives = *ui().DriveComboBox1;
  // The path is the data of the drive's entry. A missing entry gives -1, hence the check before it
  // is used as a row.
  const int rootDrive = drives.findData(QStringLiteral("/"));
  ASSERT_GE(rootDrive, 0);
  drives.chooseDrive(rootDrive);
  // Choosing a drive opens its root in the list and makes it the working directory without a
  // further step.
  EXPECT_EQ("/", ui().RepSource->directory());
  EXPECT_EQ("/", WorkingDirectory());
  EXPECT_EQ("/", drives.drive());
  EXPECT_EQ(0, ui().RepSource->currentRow());

  // Opening a directory on another file system shows that one in the box.
  const QString rootOfTemp = QStorageInfo(Q(root_.path())).rootPath();
  Open(root_.path());
  EXPECT_EQ(rootOfTemp, drives.drive());
}

TEST_F(MainWindow, DriveThatCannotBeEnteredKeepsThePreviousOne) {
  vz::DriveComboBox& drives = *ui().DriveComboBox1;
  const QString before = drives.drive();
  // An entry that leads nowhere, added last so that its row is count - 1.
  drives.addItem("/vezuzada-absent", QStringLiteral("/vezuzada-absent"));
  ModalBoxes boxes({QMessageBox::Ok});
  drives.chooseDrive(drives.count() - 1);
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ("File not found.", boxes.seen()[0].text);
  // The box returns from the failed entry to the drive it showed before, so drive and directory
  // list still agree.
  EXPECT_EQ(before, drives.drive());
  EXPECT_EQ(root_.path(), ui().RepSource->directory());
  EXPECT_EQ(root_.path(), WorkingDirectory());
}

// ---- the directory chooser on a Linux desktop ----

TEST_F(MainWindow, DotFolderCanBeOpenedAndScanned) {
  const std::string fonts = MakeDir(root_ / ".local/share/fonts");
  MakeDir(root_ / ".fonts");
  // The font makes the report contain a row, which shows that the hidden folder was really scanned
  // and not just opened.
  root_.Write(".local/share/fonts/perso.ttf", vz::test::SimpleFont("Perso"));
  Open(root_.path());
  EXPECT_EQ(1, ui().RepSource->findItems(".fonts", Qt::MatchExactly).size());
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  ui().RepSource->setFocus();
  // Down to the user's fonts with the keyboard: highlight each folder, then Enter.
  for (const char* name : {".local", "share", "fonts"}) {
    SCOPED_TRACE(name);
    // Enter replaces what the list shows, so the next folder is looked up afresh at each step.
    const QList<QListWidgetItem*> found = ui().RepSource->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(1, found.size());
    ui().RepSource->setCurrentItem(found[0]);
    QTest::keyClick(ui().RepSource, Qt::Key_Return);
  }
  EXPECT_EQ(fonts, ui().RepSource->directory());
  EXPECT_EQ(fonts, WorkingDirectory());

  const std::string report = root_ / "rapport.txt";
  ui().NameSortie->setText(Q(report));
  EXPECT_TRUE(Traiter().empty());
  const std::string text = ReadFile(report);
  EXPECT_EQ(0u, text.find(FirstLine(fonts)));
  // The line break before the name ties it to the start of a row.
  EXPECT_NE(std::string::npos, text.find("\r\nperso.ttf|"));
}

// One locale and the order in which the same set of directories must be listed under it.
struct SortCase {
  const char* name;
  QLocale locale;
  QStringList sorted;
};

TEST_F(MainWindow, SubdirectoriesSortLikeAFileChooser) {
  // Letter case ignored (ties in byte order), numbers by value, accented
  // letters beside their base letter, the rest as the user's language has it.
  const QStringList common = {"_x", ".fonts", ".local",    "A",          "a",   "a2",  "a10",
                              "B",  "b",      "dossier 9", "dossier 10", "ete", "eté", "Été"};
  const SortCase cases[] = {
      // A C session has no collation: the neutral one stands in.
      {"C", QLocale::c(), common + QStringList{"östra", "oz", "Z"}},
      {"French", QLocale(QLocale::French, QLocale::France),
       common + QStringList{"östra", "oz", "Z"}},
      // In Swedish, "ö" is a letter of its own, after "z".
      {"Swedish", QLocale(QLocale::Swedish, QLocale::Sweden),
       common + QStringList{"oz", "Z", "östra"}},
  };
  const std::string source = MakeDir(root_ / "source");
  // The directories are created once; the three orders hold the same names and differ in where
  // "östra" stands.
  for (const QString& name : cases[0].sorted) {
    // encodeName gives the bytes that the file system uses for the accented names.
    MakeDir(source + "/" + QFile::encodeName(name).toStdString());
  }
  const QLocale saved;
  const int depth = static_cast<int>(Q(source).split('/', Qt::SkipEmptyParts).size());
  const QString below = QString(depth + 1, QChar('.')) + "- ";
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The locale must be set before the directory is opened, as the list is sorted when it is
    // filled.
    QLocale::setDefault(c.locale);
    Open(source);
    QStringList expected = PathEntries(source);
    for (const QString& name : c.sorted) expected << below + name;
    EXPECT_EQ(expected, Entries(*ui().RepSource));
  }
  // The default locale is shared by the whole process. An ASSERT that fails inside Open leaves
  // Open alone, so this line is reached and later tests sort as before.
  QLocale::setDefault(saved);
}

TEST_F(MainWindow, DirectoryListShowsTheFocusMarkWhileItHasTheFocus) {
  MakeDir(root_ / "alpha");
  Open(root_.path());
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  DirectoryListBox& list = *ui().RepSource;
  // The current directory's entry, then the highlighted "alpha".
  for (const int row : {list.currentRow(), list.count() - 1}) {
    SCOPED_TRACE(row);
    // The row is set before both pictures, so the focus is the one thing that changes between
    // them.
    list.setCurrentRow(row);
    ui().NameSortie->setFocus();
    const QImage without = list.viewport()->grab().toImage();
    list.setFocus();
    ASSERT_TRUE(list.hasFocus());
    const QImage with = list.viewport()->grab().toImage();
    ASSERT_EQ(without.size(), with.size());
    // Pixels that differ plainly (a mark one can see, not a shade) inside the
    // entry, and pixels that differ at all outside it.
    const QRect entry = list.visualItemRect(list.item(row));
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        const QRgb a = with.pixel(x, y);
        const QRgb b = without.pixel(x, y);
        // The sum of the differences in red, green and blue, from 0 for equal pixels to 765 for
        // black against white. A threshold of 192, a quarter of that, leaves out a highlight that
        // merely changes its shade with the focus.
        const int distance = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                             std::abs(qBlue(a) - qBlue(b));
        if (!entry.contains(x, y)) {
          outside += distance != 0;
        } else {
          inside += distance >= 192;
        }
      }
    }
    // Dots on every second pixel of the top and bottom edges already give about the entry's width,
    // twice what is asked, so the check holds without fixing the exact pattern.
    EXPECT_GT(inside, entry.width() / 2);  // a dotted frame around the entry
    EXPECT_EQ(0, outside);
  }
}

TEST_F(MainWindow, DriveBoxListsFileSystemsMountedSinceTheStart) {
  const QString mountedLater = Q(MakeDir(root_ / "cle-usb"));
  QStringList mounted{"/"};
  // The lister reads the local list by reference, so a later change to "mounted" is what the box
  // sees next. The previous lister must be back before that list goes out of scope.
  const vz::DriveComboBox::VolumeLister previous =
      vz::DriveComboBox::SetVolumeLister([&mounted] { return mounted; });
  vz::DriveComboBox& drives = *ui().DriveComboBox1;
  const QString shown = QStorageInfo(Q(root_.path())).rootPath();

  // Opening the drop-down is the moment when the file systems are read again; between two openings
  // the box keeps what it has.
  drives.showPopup();
  EXPECT_EQ(-1, drives.findData(mountedLater));
  drives.hidePopup();
  mounted << mountedLater;  // mounted while the program runs
  drives.showPopup();
  EXPECT_GE(drives.findData(mountedLater), 0);
  // Refilling the entries must not move the selection or open another directory.
  EXPECT_EQ(shown, drives.drive());  // still the file system of the opened directory
  drives.hidePopup();
  mounted.removeLast();  // and unmounted again
  drives.showPopup();
  EXPECT_EQ(-1, drives.findData(mountedLater));
  EXPECT_GE(drives.findData(QStringLiteral("/")), 0);
  EXPECT_EQ(shown, drives.drive());
  drives.hidePopup();
  vz::DriveComboBox::SetVolumeLister(previous);
}

// ---- the scan behind "&Traiter" ----

TEST_F(MainWindow, ScansTheOpenedDirectoryNotTheHighlightedOne) {
  const std::string source = MakeDir(root_ / "source");
  MakeDir(source + "/dessous");
  root_.Write("source/ouvert.ttf", vz::test::SimpleFont("Ouvert"));
  root_.Write("source/dessous/surligne.ttf", vz::test::SimpleFont("Surligne"));
  const std::string report = root_ / "rapport.txt";
  Open(source);
  // "dessous" is the one subdirectory, so it has the last row. Setting the row highlights it
  // without opening it.
  ui().RepSource->setCurrentRow(ui().RepSource->count() - 1);  // "dessous" highlighted
  ASSERT_EQ("dessous", ui().RepSource->currentItem()->text());
  ui().NameSortie->setText(Q(report));

  EXPECT_TRUE(Traiter().empty());
  const std::string text = ReadFile(report);
  EXPECT_EQ(0u, text.find(FirstLine(source)));
  EXPECT_NE(std::string::npos, text.find("ouvert.ttf|"));
  // This also shows that the scan does not go down into subdirectories.
  EXPECT_EQ(std::string::npos, text.find("surligne.ttf"));
  EXPECT_EQ("Fin de l'exploration.", ui().StatusBar1->simpleText());
}

TEST_F(MainWindow, BareReportNameLandsInTheDirectoryOpenedLast) {
  const std::string first = MakeDir(root_ / "premier");
  const std::string second = MakeDir(root_ / "second");
  ui().NameSortie->setText("rapport.txt");
  for (const std::string& directory : {first, second}) {
    // A name without a directory is resolved against the working directory when the scan runs. The
    // text in the box stays the same, yet the report moves along with the opened directory.
    Open(directory);
    EXPECT_TRUE(Traiter().empty());
    EXPECT_EQ(0u, ReadFile(directory + "/rapport.txt").find(FirstLine(directory)));
  }
  // The directory in which the program started gets no report.
  EXPECT_FALSE(std::filesystem::exists(root_ / "rapport.txt"));
}

TEST_F(MainWindow, StatusLineGoesFromStartToEnd) {
  Open(MakeDir(root_ / "source"));
  ui().NameSortie->setText(Q(root_ / "rapport.txt"));
  QSignalSpy status(ui().StatusBar1, &vz::StatusBar::SimpleTextChanged);
  EXPECT_TRUE(Traiter().empty());
  // Two changes and no more, even though the directory holds no font: an empty scan still starts
  // and ends normally.
  ASSERT_EQ(2, status.count());
  EXPECT_EQ("Début de l'exploration.", status[0][0].toString());
  EXPECT_EQ("Fin de l'exploration.", status[1][0].toString());
}

TEST_F(MainWindow, AnswerNoChangesNothing) {
  const std::string source = MakeDir(root_ / "source");
  root_.Write("source/police.ttf", vz::test::SimpleFont());
  Open(source);
  const std::string report = root_ / "rapport.txt";
  ui().NameSortie->setText(Q(report));
  // This first scan creates the report. As it did not exist, no question is asked.
  ASSERT_TRUE(Traiter().empty());
  const std::string written = ReadFile(report);
  struct stat before;
  ASSERT_EQ(0, stat(report.c_str(), &before));

  // Created after the first scan, whose own two changes would otherwise be counted.
  QSignalSpy status(ui().StatusBar1, &vz::StatusBar::SimpleTextChanged);
  const auto boxes = Traiter({QMessageBox::No});
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Fichier existant", boxes[0].caption);
  EXPECT_EQ("Le fichier spécifié existe déja.\nEcraser le fichier existant ?", boxes[0].text);
  EXPECT_EQ(QMessageBox::Question, boxes[0].icon);
  EXPECT_EQ(QMessageBox::Yes | QMessageBox::No, boxes[0].buttons);
  EXPECT_EQ(QMessageBox::Yes, boxes[0].defaultButton);

  EXPECT_EQ(0, status.count());
  EXPECT_EQ("Fin de l'exploration.", ui().StatusBar1->simpleText());
  EXPECT_EQ(written, ReadFile(report));
  struct stat after;
  ASSERT_EQ(0, stat(report.c_str(), &after));
  // Equal contents would not reveal a report that was rewritten with the same text, so the time of
  // the last change is compared too, down to the nanosecond.
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(MainWindow, AnswerYesReplacesTheReport) {
  const std::string source = MakeDir(root_ / "source");
  Open(source);
  // Longer than the new report, so that text written over it without emptying the file first would
  // leave a tail of this letter.
  const std::string report = root_.Write("rapport.txt", std::string(5000, 'a'));
  ui().NameSortie->setText(Q(report));
  const auto boxes = Traiter({QMessageBox::Yes});
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Fichier existant", boxes[0].caption);
  const std::string text = ReadFile(report);
  EXPECT_EQ(0u, text.find(FirstLine(source)));
  EXPECT_EQ(std::string::npos, text.find("aaaa"));
  EXPECT_EQ("Fin de l'exploration.", ui().StatusBar1->simpleText());
}

struct StopCase {
  const char* name;
  const char* report;
  // Decides the answers that are prepared: Yes and then Ok, or Ok alone.
  bool asked;           // the report exists: the question comes first
  const char* message;  // the error box's text
};

TEST_F(MainWindow, StopShowsTheErrorBoxAndKeepsTheStartText) {
  // /dev/full exists, so the question is asked, and it opens but refuses what is written to it.
  // The second path fails earlier, as its folder is missing and the file cannot be created.
  const StopCase cases[] = {
      {"DiskFull", "/dev/full", true, "Disk full."},
      {"NoFolder", "/vezuzada-absent/rapport.txt", false, "I/O error 103."},
  };
  Open(MakeDir(root_ / "source"));
  root_.Write("source/police.ttf", vz::test::SimpleFont());
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied so that the second case cannot pass on the text that the first one left.
    ui().StatusBar1->setSimpleText(QString());
    ui().NameSortie->setText(c.report);
    QSignalSpy status(ui().StatusBar1, &vz::StatusBar::SimpleTextChanged);
    std::vector<QMessageBox::StandardButton> answers;
    if (c.asked) answers.push_back(QMessageBox::Yes);
    answers.push_back(QMessageBox::Ok);
    const auto boxes = Traiter(answers);
    // An ASSERT, because the next line takes the last box and needs at least one.
    ASSERT_EQ(answers.size(), boxes.size());
    const vz::test::SeenBox& stop = boxes.back();
    EXPECT_EQ("Vezuzada", stop.caption);
    EXPECT_EQ(c.message, stop.text);
    EXPECT_EQ(QMessageBox::Critical, stop.icon);
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), stop.buttons);
    // The start text was set and the end text was not, so the line still shows where the scan
    // stopped.
    ASSERT_EQ(1, status.count());
    EXPECT_EQ("Début de l'exploration.", ui().StatusBar1->simpleText());
  }
}

TEST_F(MainWindow, ReportIsTheOneThatVezuzadaScanWrites) {
#ifndef VZ_SCAN_COMMAND
  GTEST_SKIP() << "vezuzada-scan is not part of this build";
#else
  // The directory mixes what the two programs must treat alike: an upper-case extension, a hidden
  // font with an accented name, a directory named like a font, and a file that is no font.
  const std::string source = MakeDir(root_ / "polices");
  root_.Write("polices/Abc.ttf", vz::test::SimpleFont("Abc"));
  root_.Write("polices/ZED.TTF", vz::test::SimpleFont("Zed"));
  root_.Write("polices/.cachee.ttf", vz::test::SimpleFont("Cachée"));
  MakeDir(source + "/dossier.ttf");
  root_.Write("polices/autre.txt", "pas une police");
  Open(source);
  const std::string window = root_ / "fenetre.txt";
  ui().NameSortie->setText(Q(window));
  ASSERT_TRUE(Traiter().empty());

  const std::string command = root_ / "commande.txt";
  // The command runs through a shell, so the paths are in single quotes; they must not contain one
  // themselves. --yes stands in for the answer that the window would ask for.
  const std::string line = std::string("'") + VZ_SCAN_COMMAND + "' --yes -o '" + command + "' '" +
                           source + "' 2>/dev/null";
  ASSERT_EQ(0, std::system(line.c_str()));
  const std::string expected = ReadFile(command);
  // Two empty reports would be equal as well, so an empty one is ruled out first.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, ReadFile(window));
#endif
}

// Forwards to the main window's host and notes, when the first row is about
// to be read, what the window and its controls painted after the question box
// closed.
class PaintWatchingHost : public vz::ScanHost, public QObject {
 public:
  // The filter is set on the window and on the widgets that exist at this moment; one created
  // later is not watched. The form must outlive this host, which keeps a reference to it.
  explicit PaintWatchingHost(TForm1& form)
      : inner_(form, *vz::test::NamedChild<vz::StatusBar>(form, "StatusBar1")), form_(form) {
    status_ = vz::test::NamedChild<vz::StatusBar>(form, "StatusBar1")->findChild<QLabel*>();
    form.installEventFilter(this);
    for (QWidget* widget : form.findChildren<QWidget*>()) widget->installEventFilter(this);
  }

  bool AskReplace(std::string_view caption, std::string_view text) override {
    // The inner host shows the box and returns once it is closed. Watching starts after that, so
    // what was painted while the box was open is left out. If no question is asked, nothing is
    // recorded.
    const bool yes = inner_.AskReplace(caption, text);
    watching_ = true;
    return yes;
  }
  void SetStatus(std::string_view text) override { inner_.SetStatus(text); }
  void ShowStop(std::string_view message) override { inner_.ShowStop(message); }
  void Progress(std::size_t done, std::size_t /*total*/) override {
    // The flag keeps the first call alone, so paints that come later in the scan do not change the
    // two results.
    if (done == 0 && !atFirstRow_) {
      atFirstRow_ = true;
      windowAtFirstRow = window_;
      statusAtFirstRow = statusTexts_;
    }
  }

  QLabel* status() const { return status_; }
  QRegion windowAtFirstRow;      ///< the part of the window painted, in its coordinates
  QStringList statusAtFirstRow;  ///< the status line's texts, as painted

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watching_ && event->type() == QEvent::Paint) {
      // The filter is installed on widgets and nothing else, which is what the cast relies on.
      auto* widget = static_cast<QWidget*>(watched);
      // A paint region is in the coordinates of its own widget. Moving it by the widget's place in
      // the window lets the regions be joined into one.
      const QPoint offset = widget == &form_ ? QPoint() : widget->mapTo(&form_, QPoint());
      window_ += static_cast<QPaintEvent*>(event)->region().translated(offset);
      // The text is read at the moment of painting, so a text that was set but not drawn does not
      // get into the list.
      if (widget == status_) statusTexts_ << status_->text();
    }
    // Returning false lets the event go on to the widget, which paints as usual.
    return false;
  }

 private:
  WindowScanHost inner_;
  TForm1& form_;
  QLabel* status_ = nullptr;
  bool watching_ = false;
  bool atFirstRow_ = false;
  QRegion window_;
  QStringList statusTexts_;
};

TEST_F(MainWindow, WindowIsRepaintedAfterTheQuestionBeforeTheFirstRow) {
  const std::string source = MakeDir(root_ / "source");
  root_.Write("source/police.ttf", vz::test::SimpleFont());
  Open(source);
  // The report exists already, which brings up the question that starts the watching.
  const std::string report = root_.Write("rapport.txt", "ancien");
  vz::ScanRequest request;
  request.directory = source;
  request.reportName = report;
  PaintWatchingHost host(*form_);
  ASSERT_NE(nullptr, host.status());
  ModalBoxes boxes({QMessageBox::Yes});
  // Called directly and not through the button, so that the watching host can stand in for the
  // window's usual one.
  const vz::ScanResult result = vz::RunScan(request, host);
  ASSERT_EQ(1u, boxes.seen().size());
  EXPECT_EQ("Fichier existant", boxes.seen()[0].caption);
  EXPECT_EQ(vz::ScanResult::Outcome::kFinished, result.outcome);
  // No message was handled in between: both were drawn at once.
  // Qt keeps the list's entries in its picture of the window and draws them
  // again only when they change; everything else was painted.
  const QWidget* entries = ui().RepSource->viewport();
  const QRect kept(entries->mapTo(form_.get(), QPoint()), entries->size());
  // Takes the painted part and the list's entries away from the whole window; an empty rest means
  // that nothing was left stale where the box had been.
  EXPECT_TRUE(QRegion(form_->rect()).subtracted(host.windowAtFirstRow).subtracted(kept).isEmpty());
  EXPECT_TRUE(host.statusAtFirstRow.contains("Début de l'exploration."))
      << host.statusAtFirstRow.join(", ").toStdString();
}

TEST_F(MainWindow, EnterPressesTheFocusedButton) {
  std::vector<QString> opened;
  // Replaced for the length of the test, so the help buttons record a path instead of opening it
  // on the desktop.
  const vz::FileOpener previous =
      vz::SetFileOpener([&opened](const QString& path) { opened.push_back(path); });
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  const std::pair<const char*, Qt::Key> keys[] = {{"Enter", Qt::Key_Return},
                                                  {"keypad Enter", Qt::Key_Enter}};
  int scans = 0;
  for (const auto& [keyName, key] : keys) {
    // A real keypad Enter arrives with this modifier, and a button that compares modifiers
    // strictly would miss it.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    for (vz::BitBtn* button : {ui().BitBtn1, ui().BitBtn2, ui().BitBtn3, ui().BitBtn4}) {
      SCOPED_TRACE(std::string(keyName) + " on " + button->objectName().toStdString());
      // The number grows with each scan, so the second one writes rapport1.txt and no question
      // about an existing file holds up the test.
      const std::string report = root_ / ("rapport" + std::to_string(scans) + ".txt");
      ui().NameSortie->setText(Q(report));
      button->setFocus();
      ASSERT_EQ(button, QApplication::focusWidget());
      QSignalSpy clicked(button, &QPushButton::clicked);
      QTest::keyClick(button, key, modifiers);
      EXPECT_EQ(1, clicked.count());
      if (button == ui().BitBtn3) {
        ++scans;
        EXPECT_EQ(0u, ReadFile(report).find(FirstLine(root_.path())));
      }
    }
  }
  EXPECT_EQ(2, scans);
  EXPECT_EQ(4u, opened.size());  // "&Help" and "&Spécifications", twice each
  vz::SetFileOpener(previous);
}

TEST_F(MainWindow, MaximizedStateIsUndone) {
  const QSize designed = form_->size();
  const QPoint place = form_->pos();
  // The first way goes through the widget, the second changes the native window behind it, as a
  // window manager would.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"showMaximized", [this] { form_->showMaximized(); }},
      // A window manager that maximizes the window anyway.
      {"window system", [this] { form_->windowHandle()->setWindowStates(Qt::WindowMaximized); }},
  };
  for (const auto& [name, maximize] : ways) {
    SCOPED_TRACE(name);
    maximize();
    // The change of state arrives as an event and is undone in response, so both need time in the
    // event loop.
    QTest::qWait(50);
    EXPECT_FALSE(form_->isMaximized());
    EXPECT_FALSE(form_->windowHandle()->windowStates() & Qt::WindowMaximized);
    EXPECT_EQ(designed, form_->size());
    EXPECT_EQ(place, form_->pos());
  }
}

// ---- the windows and boxes on a desktop ----

TEST(Windows, EveryWindowShowsTheProgramsIcon) {
  auto hasIcon = [](const QWidget* window) {
    return window->windowIcon().availableSizes().contains(QSize(32, 32));
  };
  TOptionsForm options;
  EXPECT_TRUE(hasIcon(&options));
  TForm1 form;
  EXPECT_TRUE(hasIcon(&form));
  std::vector<bool> shown;
  // The function runs for each modal window that opens while this object lives: the error box, the
  // one opened by Apropos1 and the save dialog. Three entries in "shown" therefore also prove that
  // all three opened.
  OnModal inspect([&](QWidget* window) { shown.push_back(hasIcon(window)); });
  vz::ShowErrorBox(&form, "Disk full.");
  const vz::test::Form1Controls controls(form);
  controls.Apropos1->trigger();
  controls.SaveDialog1->execute();
  EXPECT_EQ(std::vector<bool>({true, true, true}), shown);
}

TEST(ErrorBox, WideEnoughForItsCaptionInATitleBar) {
  vz::PrepareForms();
  // The caption in a bold title font, with room for the title bar's icon and
  // buttons beside it (four items of 25 pixels at least).
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  // The caption's width in the bold font plus 100 pixels for the items beside it.
  const int needed = QFontMetrics(titleFont).horizontalAdvance("Vezuzada") + 4 * 25;
  // The empty message matters most: the text gives the box no width, so the caption alone must.
  for (const char* message : {"", "Disk full.", "I/O error 6."}) {
    SCOPED_TRACE(message);
    // Stays 0 if no box opens, which then fails the check of the width.
    int width = 0;
    QString caption;
    OnModal inspect([&](QWidget* box) {
      width = box->width();
      caption = box->windowTitle();
    });
    vz::ShowErrorBox(nullptr, message);
    EXPECT_EQ("Vezuzada", caption);
    EXPECT_GE(width, needed);
  }
}

// ---- the end of the program ----

TEST_F(MainWindow, QuitterCloseAndTheCloseBoxEndTheMessageLoop) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Quitter1", [this] { ui().Quitter1->trigger(); }},
      {"BitBtn1", [this] { QTest::mouseClick(ui().BitBtn1, Qt::LeftButton); }},
      {"Alt+C", [this] { QTest::keyClick(form_.get(), Qt::Key_C, Qt::AltModifier); }},
      {"close box", [this] { form_->close(); }},
  };
  for (const auto& [name, end] : ways) {
    SCOPED_TRACE(name);
    // The way tried before closed the window, so it is shown again for the next one.
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool timedOut = false;
    // Queued, so it runs once exec has started. A request to quit made before the loop runs would
    // be lost and the loop would go on.
    QTimer::singleShot(0, end);
    QTimer guard;
    guard.setSingleShot(true);
    // Ends the loop with code 1 after ten seconds, so a way that does not quit fails the test
    // instead of hanging it. The timer belongs to this round and stops with it.
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    guard.start(10000);
    EXPECT_EQ(0, QApplication::exec());
    EXPECT_FALSE(timedOut);
  }
}

TEST(MessageBoxText, LineFeedCarriageReturnIsOneLineBreak) {
  // The pair is replaced in this order alone: "\n\r" becomes one "\n", while a single line feed
  // and the usual "\r\n" pass through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"un\n\rdeux", "un\ndeux"},
      {"un\n\rdeux\n\rtrois", "un\ndeux\ntrois"},
      {"un\ndeux", "un\ndeux"},
      {"un\r\ndeux", "un\r\ndeux"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(QString::fromLatin1(shown), vz::MessageBoxText(QString::fromLatin1(text))) << text;
  }
}

}  // namespace
