// SPDX-License-Identifier: MIT
#include "scan/record/face_values.h"

#include <cstdint>

#include "scan/record/name_text.h"
#include "scan/sfnt/be_field.h"
#include "scan/sfnt/os2_layout.h"

namespace vz {
namespace {

/// Whether the `n` bytes at `at` lie inside the table (overflow-safe).
bool Holds(std::string_view table, std::size_t at, std::size_t n) {
  return n <= table.size() && at <= table.size() - n;
}

const std::uint8_t* Bytes(std::string_view table, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(table.data()) + at;
}

}  // namespace

void DecodeOS2Values(std::string_view table, Cell* cells) {
  if (!Holds(table, 0, 2)) return;
  const std::uint16_t version = BigEndian16(Bytes(table, 0));
  for (std::size_t i = 0; i < std::size(kOS2Fields); ++i) {
    const OS2Field& field = kOS2Fields[i];
    if (!Holds(table, field.offset, field.size) || version < field.minVersion) continue;
    const std::uint8_t* p = Bytes(table, field.offset);
    Cell& cell = cells[i];
    switch (field.kind) {
      case OS2Field::Kind::kNumber: {
        const std::uint16_t v = BigEndian16(p);
        cell.SetInt(field.signedValue ? std::int64_t{static_cast<std::int16_t>(v)}
                                      : std::int64_t{v});
        break;
      }
      case OS2Field::Kind::kByte:
        cell.SetInt(*p);
        break;
      case OS2Field::Kind::kBits:
        cell.kind = Cell::Kind::kBits;
        cell.number = BigEndian32(p);
        break;
      case OS2Field::Kind::kVendorId:
        cell.SetText(EscapeBytes(table.substr(field.offset, field.size)));
        break;
    }
  }
}

void DecodeExtraValues(std::string_view table, const ExtraTable& extra, Cell* cells) {
  const std::uint16_t version = Holds(table, 0, 2) ? BigEndian16(Bytes(table, 0)) : 0;
  for (const TableField& field : extra.fields) {
    Cell& cell = *cells++;
    if (!Holds(table, field.offset, field.size) || version < field.minVersion) continue;
    const std::uint8_t* p = Bytes(table, field.offset);
    if (field.size == 4) {
      const std::uint32_t v = BigEndian32(p);
      if (field.form == TableField::kFixed) {
        cell.kind = Cell::Kind::kFixed;
        cell.number = static_cast<std::int32_t>(v);
      } else {
        cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int32_t>(v)}
                                                      : std::int64_t{v});
      }
    } else {
      const std::uint16_t v = BigEndian16(p);
      cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int16_t>(v)}
                                                    : std::int64_t{v});
    }
  }
}

}  // namespace vz
