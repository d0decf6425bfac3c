// SPDX-License-Identifier: MIT
#include "ui/message_texts.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>

namespace vz {

namespace {

// The texts of the About and announcement boxes are put together here, with line breaks that the
// message box later reduces to single line feeds. The About text ends with the user's name from
// the system's account database.
constexpr char kLineBreak[] = "\n\r";

}  // namespace

QString AboutText() {
  return QStringList({
                         QStringLiteral("Vezuzada"),
                         QStringLiteral("Léonce Varenbrune - Atelier Quillebois 99"),
                         QString(),
                         QStringLiteral("Analyseur de polices TTF"),
                         QString(),
                         QStringLiteral("Version " VZ_VERSION),
                         QString(),
                         QStringLiteral("Utilisateur : ") + CurrentUserName(),
                     })
      .join(QLatin1String(kLineBreak));
}

QString AnnouncementText() {
  return QStringLiteral("Très prochainement sur vos écrans...") + QLatin1String(kLineBreak) +
         QStringLiteral("Information accessible par Zuravavi.");
}

QString UserName(const QString& gecos, const QString& login) {
  // Only the part before the first comma is the name: "Full Name,Room 3" gives "Full Name", and
  // ",Room 3" falls back to the login.
  const QString fullName = gecos.section(QLatin1Char(','), 0, 0);
  return fullName.isEmpty() ? login : fullName;
}

QString CurrentUserName() {
  const passwd* account = getpwuid(getuid());
  // A user ID without an account entry yields an empty name.
  if (account == nullptr) return QString();
  // The account record is static storage that a later lookup may overwrite, so its strings are
  // converted at once.
  return UserName(QFile::decodeName(account->pw_gecos != nullptr ? account->pw_gecos : ""),
                  QFile::decodeName(account->pw_name));
}

}  // namespace vz
