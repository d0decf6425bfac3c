// SPDX-License-Identifier: MIT
#include "scan/record/name_text.h"

#include <algorithm>

namespace vz {
namespace {

// Converts raw font and file-name bytes to text that can go into a UTF-8 row. DecodeNameString
// picks a decoder from the platform and encoding, and falls back to hex digits where it has none.
// Utf8SequenceAt is the one judge of valid UTF-8, and ValidUtf8 and EscapeFileName walk their
// input with it: the first replaces bad bytes and loses them, the second escapes them so that they
// can be recovered. The functions keep no state between calls, and malformed input gives
// replacement or escaped text instead of an error.
constexpr char32_t kReplacement = 0xFFFD;

/// Mac OS Roman 0x80 to 0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Replaced before the length is chosen, so a bad value is written as the three bytes of U+FFFD.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // The top 4 bits go in the lead byte and 6 in each of the next two: U+20AC gives E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeUtf16Be(std::string_view bytes) {
  // Each unit gives at most 3 bytes (a pair, 4 bytes for 2 units): the text
  // is written into room made once, then cut to its length.
  const std::size_t units = bytes.size() / 2;
  // The writes through `at` are not checked, so this size is what keeps them inside the string; an
  // odd last byte needs 3 more for its U+FFFD.
  std::string out(3 * units + (bytes.size() % 2 != 0 ? 3 : 0), '\0');
  char* at = out.data();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Reading through unsigned char matters: a signed byte of 0x80 or more would spill ones into the
  // high bits.
  auto unit = [&](std::size_t i) -> char32_t { return char32_t{b[2 * i]} << 8 | b[2 * i + 1]; };
  // Encodes as AppendUtf8 does, but into the room already made; a change to one has to be made in
  // the other for their output to agree.
  const auto put = [&at](char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
      *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *at++ = static_cast<char>(0xC0 | (cp >> 6));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (cp >> 12));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (cp >> 18));
      *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    if (u < 0x80) {
      *at++ = static_cast<char>(u);
    } else if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
      // extra step of `i` keeps the low half from being read again as a lone surrogate.
      put(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else {
      put(u);  // a lone surrogate becomes U+FFFD
    }
  }
  if (bytes.size() % 2 != 0) put(kReplacement);
  // Drops the unused room, which would otherwise stay in the text as zero bytes.
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

std::string DecodeMacRoman(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    // The table starts at byte 0x80, so 0xDB reads entry 0x5B, U+20AC.
    AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kMacRomanHigh[b - 0x80]});
  }
  return out;
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "hex:";
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

std::string DecodeNameString(std::uint16_t platformID, std::uint16_t encodingID,
                             std::string_view bytes) {
  // The encoding is not looked at for these two platforms.
  if (platformID == 0 || platformID == 3) return DecodeUtf16Be(bytes);
  if (platformID == 1 && encodingID == 0) return DecodeMacRoman(bytes);
  return HexText(bytes);
}

std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(bytes[i]);
  // C0 and C1 could only begin overlong forms, and F5 and up only values past U+10FFFF; they get
  // 0, as does a continuation byte in first place.
  const std::size_t len = b < 0x80                 ? 1
                          : b >= 0xC2 && b <= 0xDF ? 2
                          : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4
                                                   : 0;
  // With `i` inside `bytes` the subtraction cannot wrap, and a sequence cut off by the end counts
  // as invalid.
  if (len == 0 || len > bytes.size() - i) return 0;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  // Two-byte forms need no test here, since a lead of C2 already gives at least 0x80. E0 80 80
  // decodes to 0 and is refused as overlong, ED A0 80 to 0xD800 as a surrogate.
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return len;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t len = Utf8SequenceAt(bytes, i)) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      AppendUtf8(out, kReplacement);
      // Moves on by one byte only, so that a valid character right after a broken sequence is
      // kept: E2 82 41 gives two U+FFFD, then "A".
      ++i;
    }
  }
  return out;
}

std::string EscapeFileName(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Most names are ASCII without a backslash: they stay as they are.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; })) {
    return std::string(bytes);
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = Utf8SequenceAt(bytes, i);
    if (len == 1 && bytes[i] == '\\') {
      // Without the doubling, a name that really contains the four characters "\xE9" would read
      // the same as one holding the single byte E9.
      out += "\\\\";
    } else if (len != 0) {
      out.append(bytes.substr(i, len));
    } else {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    }
    i += len != 0 ? len : 1;
  }
  return out;
}

std::string EscapeBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      // Bytes are judged one at a time, so even valid UTF-8 beyond ASCII is escaped: the bytes 41
      // 00 C3 A9 give "A\x00\xc3\xa9".
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    }
  }
  return out;
}

}  // namespace vz
