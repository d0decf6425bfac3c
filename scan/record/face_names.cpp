// SPDX-License-Identifier: MIT
#include "scan/record/face_names.h"

#include <algorithm>
#include <map>
#include <string>

#include "scan/base/io_error.h"
#include "scan/record/name_text.h"
#include "scan/record/row_text.h"
#include "scan/sfnt/name_choice.h"
#include "scan/sfnt/table_bytes.h"

namespace vz {
namespace {

/// The chosen record of every name ID that `names` asks for (the four of the
/// naming cells aside), by ID.
using ChosenRecords = std::map<std::uint16_t, NameRecord>;

/// Chooses, among the `count` records in `bytes`, the kept record of each of
/// the four naming cells and of each name ID that `names` asks for.
void ChooseRecords(const std::string& bytes, std::size_t count, const NameIdList& names,
                   NamePreference preference, KeptNameRecord (&kept)[4], ChosenRecords* chosen) {
  const bool more = names.all || !names.ids.empty();
  for (std::size_t i = 0; i < count; ++i) {
    NameRecord record{};
    TableBytes(bytes).Read(i * sizeof record, &record);
    for (Field16* f : {&record.platformID, &record.encodingID, &record.languageID, &record.nameID,
                       &record.length, &record.offset}) {
      ToHost16(*f);
    }
    OfferNameRecord(kept, record);
    if (!more) continue;
    const std::uint16_t id = HostValue(record.nameID);
    if (!names.all && std::find(names.ids.begin(), names.ids.end(), id) == names.ids.end())
      continue;
    const auto [at, added] = chosen->try_emplace(id, record);
    if (!added && PreferNameRecord(record, at->second, preference)) at->second = record;
  }
}

/// Reads and decodes the string of a chosen record into `cell`; a string
/// outside the table leaves it null and the fault in `error`.
void ReadString(FileReads& reads, std::uint64_t offset, std::uint64_t held,
                std::uint16_t stringOffset, const NameRecord& r, std::string* bytes, Cell* cell,
                ReadFault& error) {
  const std::uint64_t at = std::uint64_t{stringOffset} + HostValue(r.offset);
  const std::uint64_t length = HostValue(r.length);
  if (length > held || at > held - length) {
    error.Fail(kIoReadShort,
               "chaîne du nom " + std::to_string(HostValue(r.nameID)) + " hors de la table name");
    return;
  }
  if (!reads.Fetch(offset + at, length, bytes, "name", error, offset + held)) return;
  cell->SetText(DecodeNameString(HostValue(r.platformID), HostValue(r.encodingID), *bytes));
}

}  // namespace

NameValues ReadNameValues(FileReads& reads, std::uint64_t offset, std::uint64_t held,
                          const NameIdList& names, bool typed, NamePreference preference) {
  NameValues out;
  const std::vector<std::uint16_t> columns = NameColumnIds(names);
  out.more.resize(columns.size() + (names.all ? 1 : 0));
  NamingTableHeader header{};
  if (held < sizeof header) {
    out.error.Fail(kIoReadShort, "table name tronquée");
    return out;
  }
  std::string bytes;
  // The header, records and strings are read as one table.
  const std::uint64_t end = offset + held;
  if (!reads.Fetch(offset, sizeof header, &bytes, "name", out.error, end)) return out;
  TableBytes(bytes).Read(0, &header);
  ToHost16(header.count);
  ToHost16(header.stringOffset);
  const std::uint64_t count = HostValue(header.count);
  const std::uint64_t fits = (held - sizeof header) / sizeof(NameRecord);
  if (count > fits) out.error.Fail(kIoReadShort, "table name tronquée");
  const std::uint64_t records = std::min(count, fits);
  if (!reads.Fetch(offset + sizeof header, records * sizeof(NameRecord), &bytes, "name", out.error,
                   end)) {
    return out;
  }
  KeptNameRecord kept[4];
  ChosenRecords chosen;
  ChooseRecords(bytes, static_cast<std::size_t>(records), names, preference, kept, &chosen);

  const std::uint16_t stringOffset = HostValue(header.stringOffset);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    if (kept[slot].empty()) continue;  // "ND" in the report
    ReadString(reads, offset, held, stringOffset, kept[slot].record, &bytes, &out.cells[slot],
               out.error);
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto record = chosen.find(columns[i]);
    if (record == chosen.end()) continue;
    ReadString(reads, offset, held, stringOffset, record->second, &bytes, &out.more[i], out.error);
    chosen.erase(record);
  }
  if (names.all && !chosen.empty()) {
    // The IDs left have no column of their own.
    std::string other;
    for (const auto& [id, record] : chosen) {
      Cell cell;
      ReadString(reads, offset, held, stringOffset, record, &bytes, &cell, out.error);
      if (cell.kind != Cell::Kind::kText) continue;
      if (!other.empty()) other.push_back(typed ? ',' : ';');
      if (typed) {  // {"256":"Weight","257":"Width"}
        AppendJsonString(other, std::to_string(id));
        other.push_back(':');
        AppendJsonString(other, cell.text);
      } else {
        other += std::to_string(id) + '=';
        AppendListEscaped(other, cell.text);
      }
    }
    if (typed && !other.empty()) {
      out.more.back().SetJson('{' + other + '}');
    } else if (!other.empty()) {
      out.more.back().SetText(std::move(other));
    }
  }
  return out;
}

}  // namespace vz
