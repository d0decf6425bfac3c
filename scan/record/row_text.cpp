// SPDX-License-Identifier: MIT
#include "scan/record/row_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vz {
namespace {

void AppendInt(std::string& out, std::int64_t v) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, result.ptr);
}

/// A cell's text in csv or JSON, but for the strings and nulls that differ.
void AppendNumber(std::string& out, const Cell& cell, bool hexBits) {
  if (cell.kind == Cell::Kind::kBits && hexBits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto bits = static_cast<std::uint32_t>(cell.number);
    char hex[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) hex[2 + i] = kHex[(bits >> (28 - 4 * i)) & 0xF];
    out.append(hex, sizeof hex);
  } else if (cell.kind == Cell::Kind::kFixed) {
    out += FixedText(static_cast<std::int32_t>(cell.number));
  } else {
    AppendInt(out, cell.number);
  }
}

}  // namespace

std::string FixedText(std::int32_t value) {
  const std::int64_t v = value;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  AppendInt(out, static_cast<std::int64_t>(magnitude >> 16));
  // frac / 2^16 = frac * 5^16 / 10^16: exactly 16 decimal digits.
  const std::uint64_t frac = (magnitude & 0xFFFF) * 152587890625ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llu", static_cast<unsigned long long>(frac));
  std::size_t n = 16;
  while (n > 1 && digits[n - 1] == '0') --n;
  out.push_back('.');
  out.append(digits, n);
  return out;
}

std::string CellText(const Cell& cell) {
  std::string out;
  if (cell.kind == Cell::Kind::kText) {
    out = cell.text;
  } else if (cell.kind != Cell::Kind::kNull) {
    AppendNumber(out, cell, true);
  }
  return out;
}

void AppendCsvField(std::string& out, std::string_view text) {
  const auto quoted = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), quoted)) {
    out += text;
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendCsvHeader(std::string& out, const std::vector<std::string>& titles) {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendCsvField(out, titles[i]);
  }
  out.push_back('\n');
}

void AppendCsvRow(std::string& out, const std::vector<Cell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.push_back(',');
    const Cell& cell = cells[i];
    if (cell.kind == Cell::Kind::kText || cell.kind == Cell::Kind::kJson) {
      AppendCsvField(out, cell.text);
    } else if (cell.kind != Cell::Kind::kNull) {
      AppendNumber(out, cell, true);
    }
  }
  out.push_back('\n');
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\u00";
          out.push_back(kDigits[b >> 4]);
          out.push_back(kDigits[b & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void AppendListEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == ';' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
}

std::string JsonStrings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, items[i]);
  }
  out.push_back(']');
  return out;
}

std::string SpaceSeparated(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out.push_back(' ');
    out += item;
  }
  return out;
}

void SetList(Cell& cell, const std::vector<std::string>& items, bool typed) {
  if (typed) {
    cell.SetJson(JsonStrings(items));
  } else {
    cell.SetText(SpaceSeparated(items));
  }
}

void AppendJsonRow(std::string& out, const std::vector<std::string>& keys,
                   const std::vector<Cell>& cells) {
  out.push_back('{');
  for (std::size_t i = 0; i < cells.size() && i < keys.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, keys[i]);
    out.push_back(':');
    const Cell& cell = cells[i];
    if (cell.kind == Cell::Kind::kText) {
      AppendJsonString(out, cell.text);
    } else if (cell.kind == Cell::Kind::kJson) {
      out += cell.text;
    } else if (cell.kind == Cell::Kind::kNull) {
      out += "null";
    } else {
      AppendNumber(out, cell, false);
    }
  }
  out += "}\n";
}

}  // namespace vz
