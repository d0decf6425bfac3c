// SPDX-License-Identifier: MIT
// Qt's translations in a French session: the system's boxes and dialogs speak
// French, the program's own texts stay as they are.
#include "ui/qt_translations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/ui/form1_controls.h"
#include "tests/ui/modal_boxes.h"
#include "tests/ui/qt_printers.h"
#include "ui/form1.h"
#include "ui/options_form.h"

namespace {

using vz::test::OnModal;
using vz::test::TempDir;

const QLocale kFrench(QLocale::French, QLocale::France);

bool FrenchInstalled() {
  return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qt_fr.qm");
}

// Every text that a window of the program shows of its own: captions,
// titles, hints, menu entries and tabs, each with the name of its owner.
QStringList OwnTexts(QWidget* window) {
  QStringList texts;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    const QString name = w->objectName() + ": ";
    texts << name + w->windowTitle() << name + w->toolTip();
    if (const QVariant text = w->property("text"); text.isValid()) texts << name + text.toString();
    if (auto* box = qobject_cast<QGroupBox*>(w)) texts << name + box->title();
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) texts << name + tabs->tabText(i);
    }
  }
  for (const QAction* action : window->findChildren<QAction*>()) {
    texts << action->objectName() + ": " + action->text();
  }
  return texts;
}

// The main window in a temporary working directory, as in a French session.
class FrenchSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!FrenchInstalled()) {
      GTEST_SKIP() << "Qt's French translations are not installed (Debian: qt6-translations-l10n)";
    }
    char buffer[4096];
    ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
    startDirectory_ = buffer;
    ASSERT_EQ(0, chdir(root_.path().c_str()));
  }
  void TearDown() override {
    delete translator_;  // uninstalls it
    if (!startDirectory_.empty()) {
      ASSERT_EQ(0, chdir(startDirectory_.c_str()));
    }
  }

  void Install() {
    translator_ = vz::InstallQtTranslations(kFrench);
    ASSERT_NE(nullptr, translator_);
  }

  std::string startDirectory_;
  TempDir root_;
  QTranslator* translator_ = nullptr;
};

TEST_F(FrenchSession, QuestionBoxAndSaveDialogSpeakFrench) {
  Install();
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const vz::test::Form1Controls controls(form);
  const std::string report = root_.Write("rapport.txt", "ancien");
  controls.NameSortie->setText(QString::fromStdString(report));

  QStringList question;
  QString dialogTitle;
  QStringList dialogButtons;
  OnModal inspect([&](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      question << box->windowTitle() << box->button(QMessageBox::Yes)->text()
               << box->button(QMessageBox::No)->text();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
      dialogTitle = dialog->windowTitle();
      for (const QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        dialogButtons << button->text();
      }
    }
  });
  form.BitBtn3Click(controls.BitBtn3);            // the report exists: the question, closed as No
  form.SpeedButton1Click(controls.SpeedButton1);  // the save dialog, cancelled
  EXPECT_EQ(2, inspect.count());
  // The caption is the program's own; the buttons are the system's.
  EXPECT_EQ(QStringList({"Fichier existant", "&Oui", "&Non"}), question);
  EXPECT_EQ("Enregistrer sous", dialogTitle);
  dialogButtons.sort();
  EXPECT_EQ(QStringList({"&Enregistrer", "Annuler"}), dialogButtons);
  EXPECT_EQ("ancien", vz::test::ReadFile(report));
  EXPECT_EQ(QString::fromStdString(report), controls.NameSortie->text());
}

TEST_F(FrenchSession, ProgramsOwnTextsStayAsTheyAre) {
  QStringList english;
  {
    TForm1 form;
    TOptionsForm options;
    english = OwnTexts(&form) + OwnTexts(&options);
  }
  Install();
  TForm1 form;
  TOptionsForm options;
  const vz::test::Form1Controls controls(form);
  EXPECT_EQ(english, OwnTexts(&form) + OwnTexts(&options));
  // The stock buttons keep the platform's English captions.
  EXPECT_EQ("&Close", controls.BitBtn1->text());
  EXPECT_EQ("&Help", controls.BitBtn2->text());
  EXPECT_EQ("&Help", options.ui.BitBtn3->text());
  EXPECT_EQ("Cancel", options.ui.BitBtn2->text());
}

TEST(QtTranslations, NoneForALanguageWithoutThem) {
  EXPECT_EQ(nullptr, vz::InstallQtTranslations(QLocale::c()));
}

}  // namespace
