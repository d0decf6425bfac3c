// SPDX-License-Identifier: MIT
#include "scan/record/face_values.h"

#include <cstdint>

#include "scan/record/name_text.h"
#include "scan/sfnt/os2_layout.h"
#include "scan/sfnt/table_bytes.h"

namespace vz {

// Turns the leading bytes of a font table into typed cells, one cell per entry of a field list.
// Both decoders read the version from the first two bytes, then visit the fields in list order,
// and a field that lies outside the bytes or is newer than the version leaves its cell untouched.
// A cut table therefore still gives the fields that fit. The caller supplies at least as many
// cells as the list has fields.
void DecodeOS2Values(std::string_view bytes, Cell* cells) {
  const TableBytes table(bytes);
  if (!table.Holds(0, 2)) return;
  const std::uint16_t version = table.U16(0);
  for (std::size_t i = 0; i < std::size(kOS2Fields); ++i) {
    const OS2Field& field = kOS2Fields[i];
    if (!table.Holds(field.offset, field.size) || version < field.minVersion) continue;
    Cell& cell = cells[i];
    switch (field.kind) {
      case OS2Field::Kind::kNumber: {
        // The cast to 16 bits comes before the widening, so a signed 0xFFFF becomes -1 and an
        // unsigned one 65535.
        const std::uint16_t v = table.U16(field.offset);
        cell.SetInt(field.signedValue ? std::int64_t{static_cast<std::int16_t>(v)}
                                      : std::int64_t{v});
        break;
      }
      case OS2Field::Kind::kByte:
        cell.SetInt(table.U8(field.offset));
        break;
      case OS2Field::Kind::kBits:
        cell.kind = Cell::Kind::kBits;
        cell.number = table.U32(field.offset);
        break;
      case OS2Field::Kind::kVendorId:
        cell.SetText(EscapeBytes(table.View(field.offset, field.size)));
        break;
    }
  }
}

void DecodeExtraValues(std::string_view bytes, const ExtraTable& extra, Cell* cells) {
  const TableBytes table(bytes);
  const std::uint16_t version = table.U16(0);  // 0 when the table is shorter
  for (const TableField& field : extra.fields) {
    // The cell pointer moves before the field can be skipped; otherwise each later value would
    // land one column too early.
    Cell& cell = *cells++;
    if (!table.Holds(field.offset, field.size) || version < field.minVersion) continue;
    if (field.size == 4) {
      const std::uint32_t v = table.U32(field.offset);
      if (field.form == TableField::kFixed) {
        cell.kind = Cell::Kind::kFixed;
        // The raw 16.16 value is kept undivided: 0xFFF40000 is stored as -786432, which stands for
        // -12.0.
        cell.number = static_cast<std::int32_t>(v);
      } else {
        cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int32_t>(v)}
                                                      : std::int64_t{v});
      }
    } else {
      const std::uint16_t v = table.U16(field.offset);
      cell.SetInt(field.form == TableField::kSigned ? std::int64_t{static_cast<std::int16_t>(v)}
                                                    : std::int64_t{v});
    }
  }
}

}  // namespace vz
