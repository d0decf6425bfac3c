// SPDX-License-Identifier: MIT
#include "scan/face_names.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "scan/io_error.h"
#include "scan/name_choice.h"
#include "scan/name_text.h"

namespace vz {
namespace {

/// The kept record of each wanted name ID among the `count` records in `bytes`.
void ChooseRecords(const std::string& bytes, std::size_t count, KeptNameRecord (&kept)[4]) {
  // Here `bytes` starts at the first record, as the header was fetched separately.
  for (std::size_t i = 0; i < count; ++i) {
    NameRecord record{};
    std::memcpy(&record, bytes.data() + i * sizeof record, sizeof record);
    for (Field16* f : {&record.platformID, &record.encodingID, &record.languageID, &record.nameID,
                       &record.length, &record.offset}) {
      // The fields are swapped in the local copy; the fetched bytes stay big-endian.
      ToHost16(*f);
    }
    OfferNameRecord(kept, record);
  }
}

}  // namespace

NameValues ReadNameValues(FileReads& reads, std::uint64_t offset, std::uint64_t held) {
  NameValues out;
  NamingTableHeader header{};
  if (held < sizeof header) {
    out.error.Fail(kIoReadShort, "table name tronquée");
    return out;
  }
  // One buffer serves the header, the records and then each string, so whatever is needed later
  // must be copied out before the next Fetch.
  std::string bytes;
  if (!reads.Fetch(offset, sizeof header, &bytes, "name", out.error)) return out;
  std::memcpy(&header, bytes.data(), sizeof header);
  ToHost16(header.count);
  ToHost16(header.stringOffset);
  const std::uint64_t count = HostValue(header.count);
  // Cannot wrap, since held was checked above. With a 6-byte header and 12-byte records, 100 held
  // bytes fit 7 records.
  const std::uint64_t fits = (held - sizeof header) / sizeof(NameRecord);
  // A short table is reported but not given up: the records that fit are still read.
  if (count > fits) out.error.Fail(kIoReadShort, "table name tronquée");
  const std::uint64_t records = std::min(count, fits);
  if (!reads.Fetch(offset + sizeof header, records * sizeof(NameRecord), &bytes, "name",
                   out.error)) {
    return out;
  }
  KeptNameRecord kept[4];
  ChooseRecords(bytes, static_cast<std::size_t>(records), kept);

  for (std::size_t slot = 0; slot < 4; ++slot) {
    if (kept[slot].empty()) continue;  // "ND" in the report
    const NameRecord& r = kept[slot].record;
    // String offsets count from the string storage, which itself lies stringOffset bytes into the
    // table; 64 bits hold the sum.
    const std::uint64_t at = std::uint64_t{HostValue(header.stringOffset)} + HostValue(r.offset);
    const std::uint64_t length = HostValue(r.length);
    // Testing length first keeps held - length from wrapping. A bad string costs only its own
    // cell, and the other slots are still tried.
    if (length > held || at > held - length) {
      out.error.Fail(kIoReadShort, "chaîne du nom " + std::to_string(kWantedNameIDs[slot]) +
                                       " hors de la table name");
      continue;
    }
    if (!reads.Fetch(offset + at, length, &bytes, "name", out.error)) continue;
    out.cells[slot].SetText(
        DecodeNameString(HostValue(r.platformID), HostValue(r.encodingID), bytes));
  }
  return out;
}

}  // namespace vz
