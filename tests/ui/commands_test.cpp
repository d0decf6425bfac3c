// SPDX-License-Identifier: MIT
// The main window's commands: the files handed to the desktop, the save
// dialog, the Options window, the About and announcement boxes, and the scan
// of "Metrix data".
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sfnt_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/form1_controls.h"
#include "tests/ui/modal_boxes.h"
#include "tests/ui/qt_printers.h"
#include "tests/ui/test_desktop.h"
#include "ui/controls/form_support.h"
#include "ui/desktop_open.h"
#include "ui/form1.h"
#include "ui/message_texts.h"
#include "ui/options_form.h"

namespace {

using vz::test::ModalBoxes;
using vz::test::ReadFile;
using vz::test::SeenBox;
using vz::test::TempDir;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The directory of the running executable, with its "/", read from the
// system rather than from Qt.
QString ExecutableDirectory() {
  return Q(std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
}

// Runs `during` once `window` is the active modal window.
class WhenModal {
 public:
  WhenModal(QWidget* window, std::function<void()> during) {
    QObject::connect(&timer_, &QTimer::timeout, [this, window, during = std::move(during)] {
      if (QApplication::activeModalWidget() != window || !window->isVisible()) return;
      timer_.stop();
      ran_ = true;
      during();
    });
    timer_.start(5);
  }
  bool ran() const { return ran_; }

 private:
  QTimer timer_;
  bool ran_ = false;
};

// The main window and the hidden Options window, as start-up creates them,
// in a temporary working directory. Files handed to the desktop are recorded
// instead of opened.
class Commands : public testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
    startDirectory_ = buffer;
    ASSERT_EQ(0, chdir(root_.path().c_str()));
    previousOpener_ = vz::SetFileOpener([this](const QString& path) { opened_ << path; });
    vz::test::UseTestDesktop();
    previousLauncher_ = vz::SetLauncher(
        [this](const vz::Launch& launch) { opened_ << launch.application + " " + launch.file; });
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    controls_.emplace(*form_);
    options_ = std::make_unique<TOptionsForm>();
    OptionsForm = options_.get();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override {
    OptionsForm = nullptr;
    options_.reset();
    Form1 = nullptr;
    form_.reset();
    vz::SetFileOpener(previousOpener_);
    vz::SetLauncher(previousLauncher_);
    ASSERT_EQ(0, chdir(startDirectory_.c_str()));
  }

  const vz::test::Form1Controls& ui() const { return *controls_; }

  void Activate() {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  // Opens `directory` in the directory list and scans it into `report`.
  void Scan(const std::string& directory, const std::string& report,
            const std::function<void()>& start) {
    ASSERT_TRUE(ui().RepSource->setDirectory(directory));
    ui().NameSortie->setText(Q(report));
    ModalBoxes boxes({});
    start();
    for (const SeenBox& box : boxes.seen()) ADD_FAILURE() << "box: " << box.text.toStdString();
    EXPECT_EQ("Fin de l'exploration.", ui().StatusBar1->simpleText());
  }

  std::string startDirectory_;
  TempDir root_;
  vz::FileOpener previousOpener_;
  vz::Launcher previousLauncher_;
  QStringList opened_;
  std::unique_ptr<TForm1> form_;
  std::optional<vz::test::Form1Controls> controls_;
  std::unique_ptr<TOptionsForm> options_;
};

// ---- files handed to the desktop ----

struct OpenCase {
  const char* name;
  QString reportName;             // NameSortie's text before the command
  std::function<void()> command;  // runs the command as the user would
  /// The path handed over ("@" stands for the executable's directory), or the
  /// application started and the report; empty when nothing is.
  QString expected;
};

TEST_F(Commands, EachOpeningCommandHandsOverItsPath) {
  // 310 characters, of which the first 255 end with ".txt".
  const QString longName = "/" + QString(250, QChar('r')) + ".txt" + QString(55, QChar('x'));
  const QString viewer = QString::fromStdString(vz::test::UseTestDesktop().application) + " ";
  const auto click = [](QAbstractButton* b) {
    return [b] { QTest::mouseClick(b, Qt::LeftButton); };
  };
  const auto key = [](QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [=] { QTest::keyClick(w, k, m); };
  };
  const OpenCase cases[] = {
      {"BitBtn2", "", click(ui().BitBtn2), "@Vezuzada.html"},
      {"AltH", "", key(form_.get(), Qt::Key_H, Qt::AltModifier), "@Vezuzada.html"},
      {"Sommaire1", "", [this] { ui().Sommaire1->trigger(); }, "@Vezuzada.html"},
      {"Index1", "", [this] { ui().Index1->trigger(); }, "@Vezuzada.html"},
      {"F1", "", key(ui().NameSortie, Qt::Key_F1), "@Vezuzada.html"},
      {"ShiftF1", "", key(ui().RepSource, Qt::Key_F1, Qt::ShiftModifier), "@Vezuzada.html"},
      {"BitBtn4", "", click(ui().BitBtn4), "@ttch02.doc"},
      {"AltS", "", key(form_.get(), Qt::Key_S, Qt::AltModifier), "@ttch02.doc"},
      {"LoupeAbsolute", "/tmp/absent/rapport é.txt", click(ui().SpeedButton2),
       viewer + "/tmp/absent/rapport é.txt"},
      // Its type is that of its name as typed: no known extension, no application.
      {"LoupeAsTyped", " rapport.txt ", click(ui().SpeedButton2), ""},
      {"LoupeRelative", "rapport.txt", click(ui().SpeedButton2),
       viewer + QString::fromStdString(root_ / "rapport.txt")},
      {"LoupeNoExtension", "rapport", click(ui().SpeedButton2), ""},
      {"LoupeEmpty", "", click(ui().SpeedButton2), ""},
      {"LoupeLongNameCut", longName, click(ui().SpeedButton2), viewer + longName.left(255)},
  };
  ASSERT_NO_FATAL_FAILURE(Activate());
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui().NameSortie->setText(c.reportName);
    opened_.clear();
    ModalBoxes boxes({});
    c.command();
    // A button pressed by its access key shows the press before it clicks.
    if (!c.expected.isEmpty()) {
      static_cast<void>(QTest::qWaitFor([this] { return !opened_.isEmpty(); }, 2000));
    }
    QString expected = c.expected;
    expected.replace(QLatin1Char('@'), ExecutableDirectory());
    EXPECT_EQ(expected.isEmpty() ? QStringList() : QStringList({expected}), opened_);
    EXPECT_TRUE(boxes.seen().empty()) << "the program showed a box of its own";
    EXPECT_EQ(c.reportName, ui().NameSortie->text());
  }
}

// The executable's directory part is cut to its first 255 characters, then
// the file name is appended.
TEST(PathBuffer, DirectoryCutTo255CharactersThenTheName) {
  const QString dir300 = "/" + QString(298, QChar('d')) + "/";
  const QString dir255 = "/" + QString(253, QChar('d')) + "/";
  const QString accents = "/" + QString(299, QChar(0xE9));  // "é" is one character
  const struct {
    const char* name;
    QString program;
    QString expected;
  } cases[] = {
      {"Installed", "/usr/lib/vezuzada/vezuzada", "/usr/lib/vezuzada/Vezuzada.html"},
      {"AtRoot", "/vezuzada", "/Vezuzada.html"},
      {"NoDirectory", "vezuzada", "Vezuzada.html"},
      {"Exactly255", dir255 + "vezuzada", dir255 + "Vezuzada.html"},
      {"Over255", dir300 + "vezuzada", dir300.left(255) + "Vezuzada.html"},
      {"CharactersNotBytes", accents + "/vezuzada", accents.left(255) + "Vezuzada.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, vz::BesideProgram(c.program, QStringLiteral("Vezuzada.html")));
  }
  // A character outside the Basic Multilingual Plane is one character, never split.
  const QString clef = QString::fromUtf8("\U0001D11E");
  const QString text = QString(254, QChar('a')) + clef + clef;
  EXPECT_EQ(QString(254, QChar('a')) + clef, vz::FirstCharacters(text, 255));
  EXPECT_EQ(QString("abc"), vz::FirstCharacters("abc", 255));
}

// ---- the save dialog ----

TEST_F(Commands, SaveDialogConfirmedGivesTheFullPathChosen) {
  std::filesystem::create_directory(root_ / "sous");
  const struct {
    const char* name;
    QString start;  // NameSortie before
    QString typed;  // the name typed in the dialog; empty: the one it shows
    QString expected;
  } cases[] = {
      // First: the dialog opens a relative name in the working directory
      // until a file has been chosen in another folder.
      {"RelativeStart", "rapport.txt", "", Q(root_ / "rapport.txt")},
      {"TypedInTheStartFolder", Q(root_ / "sous/ancien.txt"), "nouveau.txt",
       Q(root_ / "sous/nouveau.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui().NameSortie->setText(c.start);
    QFileDialog* seen = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      poll.stop();
      seen = dialog;
      if (!c.typed.isEmpty()) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nullptr, edit);
        edit->setText(c.typed);
      }
      static_cast<QDialog*>(dialog)->accept();  // as its Save button does
    });
    poll.start(5);
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    EXPECT_NE(nullptr, seen);
    EXPECT_EQ(c.expected, ui().NameSortie->text());
    EXPECT_EQ(c.expected, ui().SaveDialog1->fileName());
  }
}

TEST_F(Commands, SaveDialogCancelledLeavesTheTextAsItWas) {
  const QString texts[] = {
      "rapport.txt",           "  deux  espaces .txt ", "",
      "/dossier/absent/é.txt", "C:\\RUZOdovav.txt",     QString(300, QChar('n')),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    ui().SaveDialog1->setFileName(QStringLiteral("/ailleurs/autre.txt"));
    ui().NameSortie->setText(text);
    ModalBoxes boxes({});  // closes the dialog as its close box does
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(1u, boxes.seen().size());
    EXPECT_EQ("QFileDialog", boxes.seen()[0].className);
    EXPECT_EQ(text, ui().NameSortie->text());
  }
}

// ---- the Options window ----

TEST_F(Commands, OptionsShowsTheWindowModallyWhateverTheWayItCloses) {
  const std::pair<const char*, std::function<void(TOptionsForm&)>> ways[] = {
      {"OK", [](TOptionsForm& f) { f.ui.BitBtn1->click(); }},
      {"Cancel", [](TOptionsForm& f) { f.ui.BitBtn2->click(); }},
      {"CloseBox", [](TOptionsForm& f) { f.close(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    WhenModal modal(OptionsForm, [&, close = close] { close(*OptionsForm); });
    ui().Options1->trigger();
    EXPECT_TRUE(modal.ran());
    EXPECT_FALSE(OptionsForm->isVisible());
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  }
}

// What the user can change in the Options window.
QStringList OptionsState(const TOptionsForm& form) {
  QStringList state{QString::number(form.ui.PageControl1->currentIndex())};
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    if (b->isCheckable()) state << b->objectName() + (b->isChecked() ? "+" : "-");
  }
  for (const QLineEdit* e : form.findChildren<QLineEdit*>()) state << e->objectName() + e->text();
  return state;
}

TEST_F(Commands, ScanAfterChangingEveryOptionIsTheSame) {
  const std::string source = root_ / "polices";
  std::filesystem::create_directory(source);
  root_.Write("polices/Abc.ttf", vz::test::SimpleFont("Abc"));
  root_.Write("polices/zed.TTF", vz::test::SimpleFont("Zed"));
  const auto traiter = [this] { QTest::mouseClick(ui().BitBtn3, Qt::LeftButton); };
  Scan(source, root_ / "avant.txt", traiter);

  const QStringList initial = OptionsState(*OptionsForm);
  WhenModal modal(OptionsForm, [] {
    TOptionsForm& f = *OptionsForm;
    f.ui.PageControl1->setCurrentWidget(f.ui.General);
    for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
      if (b->isCheckable()) b->click();
    }
    for (QLineEdit* e : f.findChildren<QLineEdit*>()) e->setText(QStringLiteral(";"));
    f.ui.BitBtn1->click();
  });
  ui().Options1->trigger();
  ASSERT_TRUE(modal.ran());
  const QStringList changed = OptionsState(*OptionsForm);
  for (qsizetype i = 0; i < initial.size(); ++i) {
    // Another page in front, every check box turned over, text in every edit
    // box; every radio group has its last item chosen.
    if (!initial[i].contains("Item")) {
      EXPECT_NE(initial[i], changed[i]);
    }
  }

  Scan(source, root_ / "apres.txt", traiter);
  const std::string before = ReadFile(root_ / "avant.txt");
  ASSERT_NE(std::string::npos, before.find("Abc.ttf|"));
  EXPECT_EQ(before, ReadFile(root_ / "apres.txt"));
}

// ---- "Metrix data" ----

TEST_F(Commands, MetrixDataScansLikeTraiter) {
  const std::string source = root_ / "polices";
  std::filesystem::create_directory(source);
  root_.Write("polices/Abc.ttf", vz::test::SimpleFont("Abc"));
  Scan(source, root_ / "traiter.txt", [this] { QTest::mouseClick(ui().BitBtn3, Qt::LeftButton); });
  Scan(source, root_ / "metrix.txt", [this] { ui().Metrixdata1->trigger(); });
  const std::string expected = ReadFile(root_ / "traiter.txt");
  ASSERT_NE(std::string::npos, expected.find("Abc.ttf|"));
  EXPECT_EQ(expected, ReadFile(root_ / "metrix.txt"));
}

// ---- the About and announcement boxes ----

TEST(UserName, FirstPartOfTheFullNameElseTheLogin) {
  const struct {
    const char* gecos;
    const char* login;
    const char* expected;
  } cases[] = {
      {"Jeanne Martin,Bureau 12,0102030405,", "jmartin", "Jeanne Martin"},
      {"Élise Noël", "enoel", "Élise Noël"},
      {",,,", "invite", "invite"},
      {"", "invite", "invite"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QString::fromUtf8(c.expected),
              vz::UserName(QString::fromUtf8(c.gecos), QString::fromUtf8(c.login)))
        << c.gecos;
  }
}

TEST(AboutText, EightLinesJoinedByLineFeedCarriageReturn) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(nullptr, account);
  const QString user = vz::CurrentUserName();
  EXPECT_FALSE(user.isEmpty());
  EXPECT_EQ(vz::UserName(QString::fromLocal8Bit(account->pw_gecos),
                         QString::fromLocal8Bit(account->pw_name)),
            user);
  const QStringList lines = vz::AboutText().split(QStringLiteral("\n\r"));
  EXPECT_EQ(QStringList({"Vezuzada", "Léonce Varenbrune - Atelier Quillebois 99", "",
                         "Analyseur de polices TTF", "", "Version " VZ_VERSION, "",
                         "Utilisateur : " + user}),
            lines);
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
  }
  EXPECT_EQ(QString::fromUtf8("Très prochainement sur vos écrans...\n\r"
                              "Information accessible par Zuravavi."),
            vz::AnnouncementText());
}

TEST_F(Commands, AboutBox) {
  ModalBoxes boxes({QMessageBox::Ok});
  ui().Apropos1->trigger();
  ASSERT_EQ(1u, boxes.seen().size());
  const SeenBox& box = boxes.seen()[0];
  EXPECT_EQ("A Propos de Vezuzada", box.caption);
  EXPECT_EQ(QMessageBox::Information, box.icon);
  EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), box.buttons);
  // Shown with a line break for each line feed, carriage return pair.
  EXPECT_EQ(vz::AboutText().replace("\n\r", "\n"), box.text);
  EXPECT_EQ(8, box.text.split('\n').size());
}

TEST_F(Commands, AnnouncementBoxOfEveryTableEntry) {
  QAction* const entries[] = {
      ui().headFontHeaderData1, ui().hheaHorizontalHeaderData1, ui().vheaVerticalHeaderData1,
      ui().maxpMaxProfileData1, ui().nameNamingData1,           ui().OS2Windowsmetricdata1,
      ui().Autrestables1};
  for (QAction* entry : entries) {
    SCOPED_TRACE(entry->objectName().toStdString());
    ModalBoxes boxes({QMessageBox::Ok});
    entry->trigger();
    ASSERT_EQ(1u, boxes.seen().size());
    const SeenBox& box = boxes.seen()[0];
    EXPECT_EQ("A venir...", box.caption);
    EXPECT_EQ(QMessageBox::NoIcon, box.icon);
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), box.buttons);
    EXPECT_EQ(QString::fromUtf8("Très prochainement sur vos écrans...\n"
                                "Information accessible par Zuravavi."),
              box.text);
  }
  EXPECT_TRUE(opened_.isEmpty());
}

// ---- the desktop entry's icon ----

TEST(DesktopIcon, IsTheWindowIcon) {
  vz::PrepareForms();
  const QImage window(QStringLiteral(":/images/vezuzada.xpm"));
  const QImage icon(QStringLiteral(VZ_SOURCE_DIR "/resources/images/vezuzada.png"));
  ASSERT_FALSE(window.isNull());
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(QSize(32, 32), icon.size());
  EXPECT_EQ(window.convertToFormat(QImage::Format_ARGB32),
            icon.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
