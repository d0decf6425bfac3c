// SPDX-License-Identifier: MIT
#include "scan/sfnt/woff_format.h"

#include <cstring>
#include <iterator>

namespace vz {
namespace {

// Reads the table directory of a WOFF or WOFF2 file from bytes that may be only its beginning.
// ParseWoffDirectory clears the result and picks the parser by signature; when the bytes run out,
// the parser reports kNeedMore with a size in `wanted`, and the next call starts again from the
// first byte, as no state is kept. WOFF entries have a fixed size, so one check covers them all,
// while WOFF2 fields vary in length and go through a Cursor whose short flag is tested after
// groups of reads. A WOFF2 entry names its tag by index into kKnownTags, so the order of this
// array is part of the format.
constexpr const char* kKnownTags[] = {
    "cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cvt ", "fpgm", "glyf",
    "loca", "prep", "CFF ", "VORG", "EBDT", "EBLC", "gasp", "hdmx", "kern", "LTSH", "PCLT",
    "VDMX", "vhea", "vmtx", "BASE", "GDEF", "GPOS", "GSUB", "EBSC", "JSTF", "MATH", "CBDT",
    "CBLC", "COLR", "CPAL", "SVG ", "sbix", "acnt", "avar", "bdat", "bloc", "bsln", "cvar",
    "fdsc", "feat", "fmtx", "fvar", "gvar", "hsty", "just", "lcar", "mort", "morx", "opbd",
    "prop", "trak", "Zapf", "Silf", "Glat", "Gloc", "Feat", "Sill"};
// Indexes 0 to 62 are known tags; the remaining 6-bit value, 63, announces a tag written out in
// the entry.
static_assert(std::size(kKnownTags) == 63);

/// Reads the variable-length fields of a WOFF2 directory in turn. A read
/// past the bytes given gives 0 and marks the cursor short.
class Cursor {
 public:
  Cursor(TableBytes bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  std::size_t at() const { return at_; }
  bool isShort() const { return short_; }

  // Take has already moved the cursor when the field is read, hence `at_ - 1` here and the like
  // below.
  std::uint8_t U8() { return Take(1) ? bytes_.U8(at_ - 1) : 0; }
  std::uint16_t U16() { return Take(2) ? bytes_.U16(at_ - 2) : 0; }
  std::uint32_t U32() { return Take(4) ? bytes_.U32(at_ - 4) : 0; }

  /// UIntBase128: 1 to 5 bytes of 7 bits, high first; false for a leading
  /// zero byte or a value past 32 bits.
  bool Base128(std::uint32_t* value) {
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
      const std::uint8_t b = U8();
      if (short_) return true;  // the caller sees the cursor short
      // A set bit among the top seven of `v` would be lost by the shift that follows, so the value
      // is refused before it can overflow.
      if ((i == 0 && b == 0x80) || (v & 0xFE000000u) != 0) return false;
      // The bytes 0x83 0x10 give 3, then 3 * 128 + 16 = 400; the clear high bit of the second one
      // ends the number.
      v = v << 7 | (b & 0x7Fu);
      if ((b & 0x80) == 0) {
        *value = v;
        return true;
      }
    }
    // Reached when the fifth byte still announces another one.
    return false;
  }

  /// 255UInt16: one byte below 253, or a code and one or two bytes more.
  std::uint16_t U255() {
    // The bytes 255, 10 give 263 and 254, 10 give 516, while 253 is followed by a plain 16-bit
    // value. When the bytes run out the result means nothing, and callers have to test isShort
    // before they rely on it.
    const std::uint8_t code = U8();
    switch (code) {
      case 253:
        return U16();
      case 254:
        return static_cast<std::uint16_t>(U8() + 253 * 2);
      case 255:
        return static_cast<std::uint16_t>(U8() + 253);
      default:
        return code;
    }
  }

 private:
  // A failed Take leaves the position alone, so a smaller read could still succeed afterwards. The
  // flag is never reset, which keeps the shortage visible however late the caller looks.
  bool Take(std::size_t n) {
    if (!bytes_.Holds(at_, n)) {
      short_ = true;
      return false;
    }
    at_ += n;
    return true;
  }

  TableBytes bytes_;
  std::size_t at_;
  bool short_ = false;
};

WoffParse Invalid(std::string* error, std::string reason) {
  *error = std::move(reason);
  return WoffParse::kInvalid;
}

WoffParse NeedMore(std::size_t* wanted, std::size_t bytes) {
  *wanted = bytes;
  return WoffParse::kNeedMore;
}

// Needs the header and the whole directory, not the table data: offsets and lengths are copied as
// stored, without comparing them with the bytes at hand.
WoffParse ParseWoff(TableBytes file, WoffDirectory* out, std::string* error, std::size_t* wanted) {
  if (!file.Holds(0, kWoffHeaderSize)) return NeedMore(wanted, kWoffHeaderSize);
  out->flavor = file.U32(4);
  if (out->flavor == kCollectionFlavor) return Invalid(error, "WOFF : une collection");
  const std::size_t numTables = file.U16(12);
  constexpr std::size_t kEntrySize = 20;
  const std::size_t end = kWoffHeaderSize + numTables * kEntrySize;
  // With 10 tables this asks for the header and 200 bytes. Past this check every read in the loop
  // lies inside, so the View given to memcpy is never empty.
  if (!file.Holds(0, end)) return NeedMore(wanted, end);
  out->tables.resize(numTables);
  for (std::size_t i = 0; i < numTables; ++i) {
    const std::size_t at = kWoffHeaderSize + i * kEntrySize;
    WoffTable& table = out->tables[i];
    std::memcpy(table.tag, file.View(at, 4).data(), 4);
    table.offset = file.U32(at + 4);
    table.compLength = file.U32(at + 8);
    table.origLength = file.U32(at + 12);
  }
  return WoffParse::kDone;
}

/// The table directory of a WOFF2 file, from the header's end.
WoffParse ParseWoff2Tables(Cursor& in, std::size_t numTables, WoffDirectory* out,
                           std::string* error) {
  out->tables.resize(numTables);
  // Summed in 64 bits, since the 32-bit lengths of up to 65535 tables can pass 4 GiB together.
  std::uint64_t streamOffset = 0;
  for (WoffTable& table : out->tables) {
    const std::uint8_t flags = in.U8();
    // The low six bits choose the tag and the top two, read further down, the transform version.
    const unsigned known = flags & 0x3Fu;
    if (known == 63) {
      const std::uint32_t tag = in.U32();
      // The first character is the high byte: 0x6E616D65 gives "name".
      for (int b = 0; b < 4; ++b) table.tag[b] = static_cast<char>(tag >> (24 - 8 * b));
    } else {
      std::memcpy(table.tag, kKnownTags[known], 4);
    }
    if (!in.Base128(&table.origLength)) return Invalid(error, "WOFF2 : longueur mal écrite");
    const unsigned version = flags >> 6;
    const bool glyphs =
        std::memcmp(table.tag, "glyf", 4) == 0 || std::memcmp(table.tag, "loca", 4) == 0;
    // The meaning of the version is reversed for these two tables: 3 says that 'glyf' or 'loca' is
    // stored as is, whereas for other tables 0 does.
    table.transformed = glyphs ? version != 3 : version != 0;
    // An untransformed table has no second length in the directory, so it takes up its original
    // length in the stream.
    table.streamLength = table.origLength;
    if (table.transformed && !in.Base128(&table.streamLength))
      return Invalid(error, "WOFF2 : longueur transformée mal écrite");
    // WOFF2 stores no offsets: the tables follow each other in the decompressed stream in
    // directory order, so each starts at the sum of the lengths before it.
    table.streamOffset = streamOffset;
    streamOffset += table.streamLength;
    // One test per entry is enough, because zeros read past the end only fill an entry that is
    // then given up.
    if (in.isShort()) return WoffParse::kNeedMore;
  }
  out->streamLength = streamOffset;
  return WoffParse::kDone;
}

/// The collection directory of a WOFF2 file, after its table directory.
WoffParse ParseWoff2Members(Cursor& in, WoffDirectory* out, std::string* error) {
  // The cursor must stand right after the last table entry, and `out->tables` must be filled, as
  // the indexes below are checked against it.
  out->collectionVersion = in.U32();
  const std::uint16_t numFonts = in.U255();
  // Tested before the count, so that a 0 due to missing bytes asks for more instead of being
  // refused as an empty collection.
  if (in.isShort()) return WoffParse::kNeedMore;
  if (numFonts == 0) return Invalid(error, "collection WOFF2 sans fonte");
  out->members.resize(numFonts);
  for (WoffMember& member : out->members) {
    const std::uint16_t numTables = in.U255();
    member.flavor = in.U32();
    // Stopping at the first short read keeps a large count from adding thousands of meaningless
    // indexes.
    for (std::uint16_t i = 0; i < numTables && !in.isShort(); ++i) {
      const std::uint16_t index = in.U255();
      // A short read can yield any index, so only a complete one may be called unknown. Two
      // members may list the same index and so share a table.
      if (!in.isShort() && index >= out->tables.size())
        return Invalid(error, "collection WOFF2 : table " + std::to_string(index) + " inconnue");
      member.tables.push_back(index);
    }
    if (in.isShort()) return WoffParse::kNeedMore;
  }
  return WoffParse::kDone;
}

WoffParse ParseWoff2(TableBytes file, WoffDirectory* out, std::string* error, std::size_t* wanted) {
  if (!file.Holds(0, kWoff2HeaderSize)) return NeedMore(wanted, kWoff2HeaderSize);
  out->woff2 = true;
  out->flavor = file.U32(4);
  out->compressedLength = file.U32(20);
  Cursor in(file, kWoff2HeaderSize);
  WoffParse parsed = ParseWoff2Tables(in, file.U16(12), out, error);
  if (parsed == WoffParse::kDone && out->flavor == kCollectionFlavor)
    parsed = ParseWoff2Members(in, out, error);
  // The full length of the directory is unknown until it has been read, so the request is for at
  // least one byte more than was given.
  if (parsed == WoffParse::kNeedMore) return NeedMore(wanted, file.size() + 1);
  // The compressed stream starts where the directories end, after the members for a collection.
  out->streamStart = in.at();
  return parsed;
}

}  // namespace

WoffParse ParseWoffDirectory(TableBytes file, WoffDirectory* out, std::string* error,
                             std::size_t* wanted) {
  *out = {};
  *wanted = 0;
  switch (file.U32(0)) {
    case kWoffSignature:
      return ParseWoff(file, out, error, wanted);
    case kWoff2Signature:
      return ParseWoff2(file, out, error, wanted);
    default:
      return Invalid(error, "ni WOFF ni WOFF2");
  }
}

}  // namespace vz
