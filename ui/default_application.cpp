// SPDX-License-Identifier: MIT
// GIO's headers name struct members "signals", which Qt's keywords would
// take for a macro: this file includes no Qt header.
#include "ui/default_application.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace vz {

std::string DefaultApplicationFor(const std::string& type) {
  GAppInfo* app = g_app_info_get_default_for_type(type.c_str(), FALSE);
  if (app == nullptr) return {};
  const char* id = g_app_info_get_id(app);
  std::string found = id != nullptr ? id : "";
  g_object_unref(app);
  return found;
}

bool LaunchApplication(const std::string& id, const std::string& path) {
  GDesktopAppInfo* app = g_desktop_app_info_new(id.c_str());
  if (app == nullptr) return false;
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  GError* error = nullptr;
  const bool launched = g_app_info_launch(G_APP_INFO(app), files, nullptr, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_list_free(files);
  g_object_unref(file);
  g_object_unref(app);
  return launched;
}

}  // namespace vz
