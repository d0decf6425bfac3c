// SPDX-License-Identifier: MIT
// Big-endian fields of font structures, converted to host order in place.
#pragma once

#include <cstdint>
#include <cstring>

namespace vz {

/// A 16-bit or 32-bit field as stored in the file: alignment 1, so that a
/// record of such fields has the file's layout byte for byte.
struct Field16 {
  std::uint8_t raw[2];
};
/// A 16-bit field that the format declares signed (two's complement).
struct FieldS16 {
  std::uint8_t raw[2];
};
struct Field32 {
  std::uint8_t raw[4];
};
/// A four-character tag; tags stay in file order and are compared byte for byte.
struct Tag {
  char raw[4];
};

/// The value of the big-endian integer stored at `p`: b0*2^8 + b1, or
/// b0*2^24 + b1*2^16 + b2*2^8 + b3.
inline std::uint16_t BigEndian16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(std::uint16_t{p[0]} << 8 | p[1]);
}
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

/// Converts a big-endian 16-bit field to host order in place.
inline void ToHost16(Field16& f) {
  const std::uint16_t host = BigEndian16(f.raw);
  std::memcpy(f.raw, &host, sizeof host);
}
inline void ToHost16(FieldS16& f) {
  const std::uint16_t host = BigEndian16(f.raw);
  std::memcpy(f.raw, &host, sizeof host);
}

/// Converts a big-endian 32-bit field in place to b0*2^24 + b1*2^16 + b2*2^8 + b3.
inline void ToHost32(Field32& f) {
  const std::uint32_t host = BigEndian32(f.raw);
  std::memcpy(f.raw, &host, sizeof host);
}

/// The value of a field already converted to host order.
inline std::uint16_t HostValue(const Field16& f) {
  std::uint16_t v;
  std::memcpy(&v, f.raw, sizeof v);
  return v;
}
inline std::int16_t HostValue(const FieldS16& f) {
  std::int16_t v;
  std::memcpy(&v, f.raw, sizeof v);
  return v;
}
inline std::uint32_t HostValue(const Field32& f) {
  std::uint32_t v;
  std::memcpy(&v, f.raw, sizeof v);
  return v;
}

inline bool TagIs(const Tag& t, const char (&want)[5]) { return std::memcmp(t.raw, want, 4) == 0; }

/// A position in the font file from 32-bit offsets summed as unsigned values;
/// 2^31 and above become negative, and a seek there fails.
inline std::int32_t SeekPosition(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  return static_cast<std::int32_t>(a + b + c);
}

/// The missing-table value: all 32 bits set.
inline constexpr std::uint32_t kMissingTable = 0xFFFFFFFFu;

}  // namespace vz
