// SPDX-License-Identifier: MIT
// The texts of the main window's information boxes: the About box and the
// announcement of the per-table dumps still to come. A line break inside a
// text is a line feed followed by a carriage return.
#pragma once

#include <QString>

namespace vz {

inline constexpr char kAboutCaption[] = "A Propos de Vezuzada";
inline constexpr char kAnnouncementCaption[] = "A venir...";

/// The About box's eight lines: the program, the credit line, the program's
/// purpose, its version, and the user of the account that runs it.
QString AboutText();

/// "Très prochainement sur vos écrans..." and "Information accessible par
/// Zuravavi.", on two lines.
QString AnnouncementText();

/// The name shown after "Utilisateur : ": the first comma-separated part of
/// the account's GECOS field, or else its login name.
QString UserName(const QString& gecos, const QString& login);

/// UserName() of the account that runs the program; empty when the account
/// database does not know it.
QString CurrentUserName();

}  // namespace vz
