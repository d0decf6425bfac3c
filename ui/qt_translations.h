// SPDX-License-Identifier: MIT
// Qt's own translations: the texts of the system's boxes and dialogs (the
// question box's buttons, the save dialog) in the user's language. The
// program's own texts are not translated.
#pragma once

#include <QLocale>

class QTranslator;

namespace vz {

/// Loads Qt's translations for `locale` from Qt's translations folder (on
/// Debian, the package qt6-translations-l10n) and installs them in the
/// application, which owns them. Returns the translator installed, or nullptr
/// when there is none for that language.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale());

}  // namespace vz
