// SPDX-License-Identifier: MIT
// The program's entry: the application with Qt's translations for the user's
// language, the main window, the Options window, the message loop until the
// program is asked to end.
#include <QApplication>
#include <csignal>

#include "ui/form1.h"
#include "ui/options_form.h"
#include "ui/qt_translations.h"

int main(int argc, char* argv[]) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a full disk, not a death
  QApplication application(argc, argv);
  vz::InstallQtTranslations();
  TForm1 form1;
  Form1 = &form1;
  // The Options window is created after the main window, hidden, and lives
  // until the program ends; "&Options" shows it.
  TOptionsForm optionsForm;
  OptionsForm = &optionsForm;
  form1.show();
  const int status = QApplication::exec();
  OptionsForm = nullptr;
  Form1 = nullptr;
  return status;
}
