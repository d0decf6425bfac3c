// SPDX-License-Identifier: MIT
#include "scan/record/row_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace vz {
namespace {

// Turns cells into csv lines and JSON Lines, appended to a string that the caller owns. A row is
// written in two passes: the first adds up the largest length its cells can take, then a RowWriter
// stores into room of that size without checks and cuts the string back to what was written. A new
// kind of cell or a longer escape therefore has to be counted in the first pass too. FixedText
// gives the 16.16 decimals for both formats, and the list helpers build the text that SetList puts
// in a cell.
void AppendInt(std::string& out, std::int64_t v) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, result.ptr);
}

/// The most bytes a number cell takes: a 16.16 value's sign, 5 digits, the
/// point and 16 decimals.
constexpr std::size_t kNumberRoom = 24;

/// Writes a row into room made once at the end of a string: each Put is a
/// store, with no check of its own; the caller makes enough room first.
class RowWriter {
 public:
  // at_ points into the storage of `out`, so nothing else may change the length of `out` while the
  // writer lives: a reallocation would leave at_ dangling. A text to be put must not be a view of
  // `out` either, since this resize can move it.
  RowWriter(std::string& out, std::size_t room) : out_(out), start_(out.size()) {
    out.resize(start_ + room);
    at_ = out.data() + start_;
  }
  // Cuts off the room left unused. `out` has its true length only once the writer is gone; a
  // temporary, as in CellText, ends with its statement.
  ~RowWriter() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void Put(char c) { *at_++ = c; }
  void Put(std::string_view text) {
    // An empty view may hold a null pointer, which memcpy does not accept even for zero bytes.
    if (!text.empty()) std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  /// A cell's number in csv or JSON.
  void PutNumber(const Cell& cell, bool hexBits) {
    // JSON has no hexadecimal numbers, so there the same cell falls through to decimal: 31 gives
    // 0x0000001F in csv and 31 in jsonl.
    if (cell.kind == Cell::Kind::kBits && hexBits) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto bits = static_cast<std::uint32_t>(cell.number);
      Put('0');
      Put('x');
      for (int i = 0; i < 8; ++i) Put(kHex[(bits >> (28 - 4 * i)) & 0xF]);
    } else if (cell.kind == Cell::Kind::kFixed) {
      Put(FixedText(static_cast<std::int32_t>(cell.number)));
    } else {
      // A 64-bit integer takes at most 20 characters with its sign, so the conversion fits and its
      // error code needs no test.
      at_ = std::to_chars(at_, at_ + kNumberRoom, cell.number).ptr;
    }
  }
  /// A csv field: quoted, its quotes doubled, when it holds a comma, a
  /// quote, a carriage return or a line feed (room: 2 * size + 2).
  void PutCsvField(std::string_view text) {
    const auto quoted = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
    if (std::none_of(text.begin(), text.end(), quoted)) {
      Put(text);
      return;
    }
    Put('"');
    for (char c : text) {
      if (c == '"') Put('"');
      Put(c);
    }
    Put('"');
  }
  /// A JSON string, quotes included (room: 6 * size + 2).
  void PutJsonString(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Put('"');
    for (char c : text) {
      const unsigned char b = static_cast<unsigned char>(c);
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole. The test uses the
      // unsigned value because a plain char may be negative there.
      if (b >= 0x20 && b != 0x7F && c != '"' && c != '\\') {
        Put(c);
        continue;
      }
      Put('\\');
      switch (c) {
        case '"':
        case '\\':
          Put(c);
          break;
        case '\n':
          Put('n');
          break;
        case '\r':
          Put('r');
          break;
        case '\t':
          Put('t');
          break;
        default:
          Put("u00");
          Put(kDigits[b >> 4]);
          Put(kDigits[b & 0xF]);
      }
    }
    Put('"');
  }

 private:
  std::string& out_;
  std::size_t start_;
  char* at_;
};

}  // namespace

std::string FixedText(std::int32_t value) {
  // Widened before the sign change: the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const std::int64_t v = value;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  // The sign is written apart from the integer part, which is 0 for -0.5 and would lose it.
  std::string out = v < 0 ? "-" : "";
  AppendInt(out, static_cast<std::int64_t>(magnitude >> 16));
  // frac / 2^16 = frac * 5^16 / 10^16: exactly 16 decimal digits.
  const std::uint64_t frac = (magnitude & 0xFFFF) * 152587890625ull;
  char digits[17];
  // The padding keeps the place of the digits: a fraction of 1 gives 152587890625, written
  // 0000152587890625.
  std::snprintf(digits, sizeof digits, "%016llu", static_cast<unsigned long long>(frac));
  // Trailing zeros go, but one decimal stays: 98304 gives 5000000000000000, hence "1.5", and a
  // whole number ends in ".0".
  std::size_t n = 16;
  while (n > 1 && digits[n - 1] == '0') --n;
  out.push_back('.');
  out.append(digits, n);
  return out;
}

std::string CellText(const Cell& cell) {
  std::string out;
  if (cell.kind == Cell::Kind::kText || cell.kind == Cell::Kind::kJson) {
    out = cell.text;
  } else if (cell.kind != Cell::Kind::kNull) {
    RowWriter(out, kNumberRoom).PutNumber(cell, true);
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
  // Counts the commas and the line feed; a text is then counted as if it were all quotes, plus the
  // two around it.
  std::size_t room = cells.size() + 1;
  for (const Cell& cell : cells) {
    room += cell.kind == Cell::Kind::kText || cell.kind == Cell::Kind::kJson
                ? 2 * cell.text.size() + 2
                : kNumberRoom;
  }
  RowWriter row(out, room);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row.Put(',');
    const Cell& cell = cells[i];
    if (cell.kind == Cell::Kind::kText || cell.kind == Cell::Kind::kJson) {
      row.PutCsvField(cell.text);
    } else if (cell.kind != Cell::Kind::kNull) {
      row.PutNumber(cell, true);
    }
  }
  row.Put('\n');
}

void AppendJsonString(std::string& out, std::string_view text) {
  RowWriter(out, 6 * text.size() + 2).PutJsonString(text);
}

void AppendListEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    // The backslash is escaped too, so that a reader can tell an escaped ";" from a separator:
    // a;b\c becomes a\;b\\c.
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
  // Keys and cells are paired by position; what the longer list has beyond the shorter is left
  // out.
  const std::size_t n = std::min(cells.size(), keys.size());
  std::size_t room = 3;
  for (std::size_t i = 0; i < n; ++i) {
    const Cell& cell = cells[i];
    // The 4 stands for the key's two quotes, the colon and the comma.
    room += 6 * keys[i].size() + 4;
    room += cell.kind == Cell::Kind::kText   ? 6 * cell.text.size() + 2
            : cell.kind == Cell::Kind::kJson ? cell.text.size()
                                             : kNumberRoom;
  }
  RowWriter row(out, room);
  row.Put('{');
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) row.Put(',');
    row.PutJsonString(keys[i]);
    row.Put(':');
    const Cell& cell = cells[i];
    if (cell.kind == Cell::Kind::kText) {
      row.PutJsonString(cell.text);
    } else if (cell.kind == Cell::Kind::kJson) {
      // Neither escaped nor checked: the cell must already hold valid JSON without a line feed, or
      // the line is broken for its reader.
      row.Put(cell.text);
    } else if (cell.kind == Cell::Kind::kNull) {
      row.Put("null");
    } else {
      row.PutNumber(cell, false);
    }
  }
  row.Put("}\n");
}

}  // namespace vz
