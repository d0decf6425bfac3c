// SPDX-License-Identifier: MIT
// Naming strings and other font bytes as UTF-8 text, for the csv and jsonl rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

/// Appends a code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

/// UTF-16 with the high byte first: surrogate pairs joined; a lone surrogate
/// and an odd last byte each become U+FFFD.
std::string DecodeUtf16Be(std::string_view bytes);

/// Mac OS Roman, one byte per character (0xDB is the euro sign, 0xF0 U+F8FF).
std::string DecodeMacRoman(std::string_view bytes);

/// "hex:" and two lowercase hex digits per byte ("hex:00ff"), for encodings
/// that are not decoded.
std::string HexText(std::string_view bytes);

/// A naming string as UTF-8: platforms 0 and 3 as UTF-16BE, platform 1
/// encoding 0 as Mac OS Roman, anything else by HexText.
std::string DecodeNameString(std::uint16_t platformID, std::uint16_t encodingID,
                             std::string_view bytes);

/// The length of the valid UTF-8 sequence that starts at bytes[i] (i within
/// bytes), or 0. Overlong forms, surrogates and values past U+10FFFF are invalid.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t i);

/// Bytes that should be UTF-8 (file names): each byte of an invalid sequence
/// becomes U+FFFD, valid sequences stay as they are.
std::string ValidUtf8(std::string_view bytes);

/// A file name or path as UTF-8 that gives its bytes back: valid UTF-8 as it
/// stands, "\" as "\\", each byte outside valid UTF-8 as "\xHH" (two
/// uppercase hex digits). Undone by reading "\\" as "\" and "\xHH" as a byte.
std::string EscapeFileName(std::string_view bytes);

/// Printable ASCII as it stands, "\" as "\\", any other byte as "\xNN" (the vendor id).
std::string EscapeBytes(std::string_view bytes);

}  // namespace vz
