// SPDX-License-Identifier: MIT
// Text made safe for an HTML page: element content and attribute values.
#pragma once

#include <string>
#include <string_view>

namespace vz {

/// Appends `text` with "&", "<", ">", '"' and "'" written as character
/// references, so that it can stand in an element or a quoted attribute,
/// and control characters but tab and line feed as U+FFFD, which HTML does
/// not allow. `text` is UTF-8 (file names with their stray bytes escaped).
inline void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
          out += "\xEF\xBF\xBD";
        } else {
          out.push_back(c);
        }
    }
  }
}

inline std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

}  // namespace vz
