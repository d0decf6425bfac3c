// SPDX-License-Identifier: MIT
// The desktop's default application for a type of file, found and started
// through GIO, as the desktop's own file managers do: the associations of
// the user's and the system's mimeapps.list files and of the installed
// desktop entries. No shell is involved: the entry's command line is split
// into a program and its arguments, the file being one of them.
#pragma once

#include <string>

namespace vz {

/// The desktop entry ID ("org.gnome.TextEditor.desktop") of the default
/// application for the MIME type `type`; empty when none is associated.
std::string DefaultApplicationFor(const std::string& type);

/// Starts the application of the desktop entry `id` on the file `path`,
/// without waiting for it; false when it could not be started.
bool LaunchApplication(const std::string& id, const std::string& path);

}  // namespace vz
