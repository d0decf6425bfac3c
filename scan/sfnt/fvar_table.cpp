// SPDX-License-Identifier: MIT
#include "scan/sfnt/fvar_table.h"

#include <algorithm>

#include "scan/sfnt/table_bytes.h"

namespace vz {
namespace {

/// The header of 'fvar'.
struct FvarHeader {
  Field16 majorVersion;     // 0
  Field16 minorVersion;     // 2
  Field16 axesArrayOffset;  // 4: from the start of the table
  Field16 reserved;         // 6
  Field16 axisCount;        // 8
  Field16 axisSize;         // 10: 20 for version 1.0
  Field16 instanceCount;    // 12
  Field16 instanceSize;     // 14: 4 + 4 axisCount, or 6 + 4 axisCount
};
// Records are read straight over these structs, so any padding or stricter alignment would shift
// the fields away from their file offsets.
static_assert(sizeof(FvarHeader) == 16 && alignof(FvarHeader) == 1);

/// One axis record.
struct VariationAxisRecord {
  Tag axisTag;           // 0
  Field32 minValue;      // 4: 16.16
  Field32 defaultValue;  // 8
  Field32 maxValue;      // 12
  Field16 flags;         // 16
  Field16 axisNameID;    // 18
};
static_assert(sizeof(VariationAxisRecord) == 20 && alignof(VariationAxisRecord) == 1);

void AppendTag(std::string& out, const Tag& tag) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : tag.raw) {
    const auto b = static_cast<unsigned char>(c);
    // The space (0x20) is escaped too, because spaces separate the axes in the summary; escaping
    // the backslash keeps a literal one distinct from an escape.
    if (b >= 0x21 && b <= 0x7E && b != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    }
  }
}

}  // namespace

std::string FixedDecimal(std::int32_t value) {
  // Widened first, since -2^31 has no 32-bit negation.
  const std::int64_t v = value;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  // The sign is written apart from the magnitude, so -0x8000 gives "-0.5" although its whole part
  // is 0.
  std::string out = v < 0 ? "-" : "";
  out += std::to_string(magnitude >> 16);
  // frac / 2^16 = frac * 5^16 / 10^16: at most 16 decimal digits.
  std::uint64_t frac = (magnitude & 0xFFFF) * 152587890625ull;
  if (frac == 0) return out;
  int digits = 16;
  // Ends because frac is not 0 here. For 0x8000, frac is 5000000000000000: fifteen zeros go,
  // leaving 5 with digits at 1.
  while (frac % 10 == 0) {
    frac /= 10;
    --digits;
  }
  const std::string text = std::to_string(frac);
  out.push_back('.');
  // Restores the zeros that the integer form loses: for the value 1, frac is 152587890625, 12
  // digits of 16, so four zeros come first.
  out.append(static_cast<std::size_t>(digits) - text.size(), '0');
  out += text;
  return out;
}

FvarSummary ReadFvar(std::string_view bytes) {
  FvarSummary out;
  const TableBytes table(bytes);
  FvarHeader header{};
  if (!table.Read(0, &header)) {
    out.error = "table fvar tronquée";
    return out;
  }
  // Only the fields used below are converted; the versions and the reserved field stay in file
  // order, so HostValue must not be used on them.
  for (Field16* f : {&header.axesArrayOffset, &header.axisCount, &header.axisSize,
                     &header.instanceCount, &header.instanceSize}) {
    ToHost16(*f);
  }
  const std::size_t offset = HostValue(header.axesArrayOffset);
  const std::size_t count = HostValue(header.axisCount), size = HostValue(header.axisSize);
  // A larger size is accepted and serves as the stride, skipping the extra bytes of each record.
  if (size < sizeof(VariationAxisRecord)) {
    out.error = "taille des axes fvar trop petite";
    return out;
  }
  const std::size_t held = table.CountFrom(offset, size);
  if (count > held) out.error = "axes fvar hors de la table";
  for (std::size_t i = 0; i < std::min(count, held); ++i) {
    VariationAxisRecord axis{};
    table.Read(offset + i * size, &axis);
    ToHost32(axis.minValue);
    ToHost32(axis.defaultValue);
    ToHost32(axis.maxValue);
    // The casts bring back the sign: 0xFFFF0000 becomes -65536, which is -1.0.
    FvarAxis values{{},
                    static_cast<std::int32_t>(HostValue(axis.minValue)),
                    static_cast<std::int32_t>(HostValue(axis.defaultValue)),
                    static_cast<std::int32_t>(HostValue(axis.maxValue))};
    AppendTag(values.tag, axis.axisTag);
    if (i > 0) out.axes.push_back(' ');
    out.axes += values.tag + ' ' + FixedDecimal(values.min) + ':' + FixedDecimal(values.def) + ':' +
                FixedDecimal(values.max);
    // Moved last, as the text above still needs the tag.
    out.axisList.push_back(std::move(values));
  }
  // With axes cut off, the instances would start past the end of the table too; their count stays
  // 0.
  if (count > held) return out;

  // The instances follow the axes.
  const std::size_t instances = HostValue(header.instanceCount);
  const std::size_t instanceSize = HostValue(header.instanceSize);
  if (instances == 0) return out;
  // With 2 axes at least 12 bytes are needed; at 14, the two trailing bytes are stepped over
  // unread.
  if (instanceSize < 4 + 4 * count) {
    out.error = "taille des instances fvar trop petite";
    return out;
  }
  const std::size_t from = offset + count * size;
  const std::size_t fits = table.CountFrom(from, instanceSize);
  if (instances > fits && out.error.empty()) out.error = "instances fvar hors de la table";
  out.instances = static_cast<std::uint32_t>(std::min(instances, fits));
  // Each instance: subfamilyNameID, flags, then a coordinate per axis.
  for (std::size_t i = 0; i < out.instances; ++i) {
    // Every read below stays within this record: i is below fits, and instanceSize covers all the
    // coordinates.
    const std::size_t at = from + i * instanceSize;
    FvarInstance instance{table.U16(at), {}};
    for (std::size_t a = 0; a < count; ++a)
      instance.coordinates.push_back(static_cast<std::int32_t>(table.U32(at + 4 + 4 * a)));
    out.instanceList.push_back(std::move(instance));
  }
  return out;
}

}  // namespace vz
