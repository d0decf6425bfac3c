// SPDX-License-Identifier: MIT
#include "scan/record/web_font.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/record/name_text.h"
#include "scan/sfnt/woff_format.h"

namespace vz {
namespace {

/// Bytes read or inflated at a time.
constexpr std::size_t kChunk = 64 * 1024;

/// The memory the decompressors hold, counted through their allocators.
struct DecoderMemory {
  // Bytes held at this moment, as the libraries asked for them; the 16 bytes added to a block are
  // not counted.
  std::uint64_t now = 0;
  std::uint64_t peak = 0;

  // Puts 16 bytes before the memory it hands out, because Release gets only an address and needs
  // the size to lower `now`. One 64-bit word would hold the size; two keep the alignment that
  // malloc gives on platforms where it is 16 bytes.
  void* Allocate(std::uint64_t size) {
    // The size is kept before the block, for the release.
    auto* block = static_cast<std::uint64_t*>(std::malloc(size + 16));
    // The null goes back to the library, which reports the lack of memory through its own result.
    if (block == nullptr) return nullptr;
    *block = size;
    now += size;
    peak = std::max(peak, now);
    return block + 2;
  }
  void Release(void* address) {
    if (address == nullptr) return;
    // Steps back over the two words that Allocate skipped, to the address that malloc gave; free
    // accepts no other.
    auto* block = static_cast<std::uint64_t*>(address) - 2;
    now -= *block;
    std::free(block);
  }
};

void* ZlibAlloc(void* opaque, uInt items, uInt size) {
  // zlib asks for a count and an item size, both uInt: the product is taken in 64 bits so that it
  // cannot wrap.
  return static_cast<DecoderMemory*>(opaque)->Allocate(std::uint64_t{items} * size);
}
void ZlibFree(void* opaque, void* address) {
  static_cast<DecoderMemory*>(opaque)->Release(address);
}
void* BrotliAlloc(void* opaque, std::size_t size) {
  return static_cast<DecoderMemory*>(opaque)->Allocate(size);
}
void BrotliFree(void* opaque, void* address) {
  static_cast<DecoderMemory*>(opaque)->Release(address);
}

// The tag is four bytes without a terminator, hence the explicit length; the bytes come from the
// file and are escaped before they enter a message.
std::string TableName(const WoffTable& table) {
  return "table « " + EscapeBytes(std::string_view(table.tag, 4)) + " »";
}

std::string MiB(std::uint64_t bound) { return std::to_string(bound >> 20) + " Mio"; }

/// The header and directories, read in growing pieces until they are whole.
bool ReadDirectory(FileReads& reads, WoffDirectory* dir, ReadFault& error) {
  std::string head, part;
  // A first guess at the directory's size, capped below by the size of the file.
  std::uint64_t want = 4096;
  for (;;) {
    const std::uint64_t end = std::min(reads.Size(), want);
    // Only the bytes beyond those already held are fetched, then the parser starts again on the
    // whole of `head`.
    if (end > head.size()) {
      if (!reads.Fetch(head.size(), end - head.size(), &part, "en-tête WOFF", error)) return false;
      head += part;
    }
    std::string reason;
    std::size_t wanted = 0;
    switch (ParseWoffDirectory(TableBytes(head), dir, &reason, &wanted)) {
      case WoffParse::kDone:
        return true;
      case WoffParse::kInvalid:
        error.Fail(0, reason);
        return false;
      case WoffParse::kNeedMore:
        // The parser wants more but the file has no more to give; without this exit the loop would
        // go on with the same bytes.
        if (head.size() >= reads.Size()) {
          error.Fail(kIoReadShort,
                     std::string(dir->woff2 ? "répertoire WOFF2" : "répertoire WOFF") +
                         " : le fichier s'arrête avant sa fin");
          return false;
        }
        // Takes the size the parser asks for, or twice what is held if that is larger, so that
        // each round makes progress: 4096 bytes, then at least 8192, then at least 16384, up to
        // the end of the file.
        want = std::max<std::uint64_t>(wanted, std::uint64_t{head.size()} * 2);
    }
  }
}

/// A font to be made: its sfnt version and the tables it lists.
struct Member {
  std::uint32_t flavor = 0;
  // Indexes into WoffDirectory::tables. Members of a collection may list the same index, which
  // then stands for one shared table.
  std::vector<std::uint16_t> tables;
};

/// Of `tables`, the last of each wanted tag, in their order.
std::vector<std::uint16_t> Chosen(const WoffDirectory& dir,
                                  const std::vector<std::uint16_t>& tables,
                                  const std::function<bool(const char*)>& wanted) {
  std::vector<std::uint16_t> chosen;
  // Walks backwards so that the first hit for a tag is its last entry, then the reversal below
  // restores the order. If entries 1 and 4 are both "cmap" and 2 is "head", all wanted, the result
  // is 2, 4.
  for (auto at = tables.rbegin(); at != tables.rend(); ++at) {
    const char* tag = dir.tables[*at].tag;
    const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](std::uint16_t i) {
      return std::memcmp(dir.tables[i].tag, tag, 4) == 0;
    });
    // The predicate takes a C string, and the four bytes of a tag have no terminator of their own.
    const char name[5] = {tag[0], tag[1], tag[2], tag[3], '\0'};
    if (!seen && wanted(name)) chosen.push_back(*at);
  }
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
}

// Gives a plain font and a collection the same shape, so that later steps loop over members in
// both cases. A plain font becomes one member with the file's flavor and every table index; the
// result is never empty, even when no table is wanted.
std::vector<Member> Members(const WoffDirectory& dir,
                            const std::function<bool(const char*)>& wanted) {
  std::vector<Member> members;
  if (dir.members.empty()) {
    std::vector<std::uint16_t> all(dir.tables.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint16_t>(i);
    members.push_back({dir.flavor, Chosen(dir, all, wanted)});
  }
  for (const WoffMember& m : dir.members)
    members.push_back({m.flavor, Chosen(dir, m.tables, wanted)});
  return members;
}

/// The decompressed tables, by their index in the directory.
struct Kept {
  // May hold part of a table after a failure: the bytes count only when `whole` is set for the
  // same index.
  std::vector<std::string> bytes;
  std::vector<char> whole;  ///< decompressed to their full length
};

/// zlib's inflate of one WOFF table into exactly `length` bytes; empty, or
/// what is wrong with it.
std::string InflateTable(std::string_view in, std::uint32_t length, std::string* out,
                         InflatedFont& font, DecoderMemory& memory) {
  z_stream z{};
  z.zalloc = ZlibAlloc;
  z.zfree = ZlibFree;
  z.opaque = &memory;
  if (inflateInit(&z) != Z_OK) return "mémoire insuffisante pour zlib";
  out->resize(std::size_t{length} + 1);  // one byte more shows a stream that goes on
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out->data());
  z.avail_out = static_cast<uInt>(out->size());
  // One call is enough, since the whole input and all the room for the output are there from the
  // start.
  const int result = inflate(&z, Z_FINISH);
  const std::uint64_t produced = z.total_out;
  inflateEnd(&z);
  font.inflated += produced;
  // Drops the spare byte, and shortens the string when the stream gave less than was declared.
  out->resize(static_cast<std::size_t>(std::min<std::uint64_t>(produced, length)));
  // Tested before the result code: a stream that is one byte too long may still end with
  // Z_STREAM_END.
  if (produced > length) {
    return "plus longue décompressée que ses " + std::to_string(length) + " octets annoncés";
  }
  if (result == Z_STREAM_END) {
    return produced == length ? std::string()
                              : std::to_string(produced) + " octets décompressés sur " +
                                    std::to_string(length) + " annoncés";
  }
  // At least one byte of output room is still free here, so it is the input that ran out before
  // the stream ended.
  if (result == Z_BUF_ERROR || result == Z_OK) return "flux zlib inachevé";
  return result == Z_MEM_ERROR ? "mémoire insuffisante pour zlib" : "flux zlib invalide";
}

/// WOFF: each chosen table read and, when compressed, inflated on its own.
void InflateTables(FileReads& reads, const WoffDirectory& dir, const std::vector<char>& needed,
                   std::uint64_t bound, Kept& kept, InflatedFont& font, DecoderMemory& memory) {
  std::string compressed;
  // A fault in one table leaves its `whole` unset and the loop goes on, so the other tables can
  // still be used; a failed read ends the loop.
  for (std::size_t i = 0; i < dir.tables.size(); ++i) {
    const WoffTable& table = dir.tables[i];
    if (!needed[i]) continue;
    // Added in 64 bits: two 32-bit fields near their maximum would wrap and seem to lie inside the
    // file.
    if (std::uint64_t{table.offset} + table.compLength > reads.Size()) {
      font.error.Fail(kIoReadShort, TableName(table) + " hors du fichier");
      continue;
    }
    // In WOFF a table that does not shrink is stored as it is, with equal lengths, so a longer
    // compressed length is invalid.
    if (table.compLength > table.origLength) {
      font.error.Fail(0, TableName(table) + " : plus longue compressée que décompressée");
      continue;
    }
    if (table.origLength > bound - font.inflated) {
      font.error.Fail(0, TableName(table) + " : plus de " + MiB(bound) + " à décompresser");
      return;
    }
    if (!reads.Fetch(table.offset, table.compLength, &compressed, TableName(table), font.error))
      return;
    // Equal lengths mark a stored table; passing it to zlib would fail, since it is not a zlib
    // stream.
    if (table.compLength == table.origLength) {
      kept.bytes[i] = std::move(compressed);
    } else if (const std::string why =
                   InflateTable(compressed, table.origLength, &kept.bytes[i], font, memory);
               !why.empty()) {
      font.error.Fail(0, TableName(table) + " : " + why);
      continue;
    }
    kept.whole[i] = true;
  }
}

/// The brotli stream of a WOFF2 file, decoded chunk by chunk: what falls in
/// a needed table is kept, the rest dropped.
class StreamInflater {
 public:
  StreamInflater(FileReads& reads, const WoffDirectory& dir, Kept& kept, InflatedFont& font,
                 DecoderMemory& memory)
      : reads_(reads), dir_(dir), kept_(kept), font_(font), memory_(memory) {}

  /// Decodes up to `stop` bytes of the stream, or the whole stream and one
  /// byte more to see that it ends where declared (`checkEnd`).
  void Run(const std::vector<std::uint16_t>& needed, std::uint64_t stop, bool checkEnd);

 private:
  /// Reads the next piece of the stream, if any; false when the read failed.
  bool NextInput();
  /// The stream wants more than its compressed bytes hold.
  void FailEarlyEnd();
  // Copies what the `produced` bytes at `out` share with each needed table; the first of them is
  // byte outPos_ of the decompressed stream.
  void Keep(const std::uint8_t* out, std::size_t produced);
  void Fail(int code, const std::string& detail) {
    font_.error.Fail(code, "flux WOFF2 : " + detail);
  }

  FileReads& reads_;
  const WoffDirectory& dir_;
  Kept& kept_;
  InflatedFont& font_;
  DecoderMemory& memory_;
  // Points to the caller's list, which must live as long as Run does.
  const std::vector<std::uint16_t>* needed_ = nullptr;
  std::string in_;
  // inPos_ counts compressed bytes fetched, not consumed; outPos_ counts decompressed bytes
  // already passed to Keep.
  std::uint64_t inPos_ = 0, outPos_ = 0;
  std::size_t availIn_ = 0;
  // Points into in_, so in_ may be refilled only once availIn_ is 0.
  const std::uint8_t* nextIn_ = nullptr;
};

bool StreamInflater::NextInput() {
  const std::uint64_t held = reads_.Held(dir_.streamStart, dir_.compressedLength);
  // The end of the input is not a failure here: the decoder may still have output to give. Run
  // sees that availIn_ stays 0 and decides.
  if (inPos_ >= held) return true;
  const std::uint64_t n = std::min<std::uint64_t>(kChunk, held - inPos_);
  if (!reads_.Fetch(dir_.streamStart + inPos_, n, &in_, "flux WOFF2", font_.error,
                    dir_.streamStart + held)) {
    return false;
  }
  inPos_ += n;
  nextIn_ = reinterpret_cast<const std::uint8_t*>(in_.data());
  availIn_ = in_.size();
  return true;
}

void StreamInflater::FailEarlyEnd() {
  // Tells two cases apart: the file is shorter than the compressed length it declares, or all
  // those bytes were there and the stream still wanted more.
  if (reads_.Held(dir_.streamStart, dir_.compressedLength) < dir_.compressedLength) {
    Fail(kIoReadShort, "le fichier s'arrête avant sa fin");
  } else {
    Fail(0, "inachevé à la fin de ses " + std::to_string(dir_.compressedLength) +
                " octets compressés");
  }
}

void StreamInflater::Keep(const std::uint8_t* out, std::size_t produced) {
  const std::uint64_t end = outPos_ + produced;
  for (const std::uint16_t i : *needed_) {
    const WoffTable& t = dir_.tables[i];
    // The overlap of the chunk and the table. With outPos_ 65536 and 65536 bytes produced, a table
    // at 100000 of length 50000 gets bytes 100000 to 131072, from out + 34464; the next chunk adds
    // the remaining 18928. Appending is enough because chunks come in stream order.
    const std::uint64_t from = std::max(outPos_, t.streamOffset);
    const std::uint64_t to = std::min(end, t.streamOffset + t.streamLength);
    if (from < to) {
      kept_.bytes[i].append(reinterpret_cast<const char*>(out + (from - outPos_)),
                            static_cast<std::size_t>(to - from));
    }
  }
}

void StreamInflater::Run(const std::vector<std::uint16_t>& needed, std::uint64_t stop,
                         bool checkEnd) {
  needed_ = &needed;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(BrotliAlloc, BrotliFree, &memory_);
  if (state == nullptr) return Fail(0, "mémoire insuffisante pour brotli");
  std::vector<std::uint8_t> out(kChunk);
  // With checkEnd and a stop of 1000, room for byte 1001 is offered: a stream that fills it is too
  // long, a correct one ends at 1000.
  const std::uint64_t limit = checkEnd ? stop + 1 : stop;
  for (;;) {
    if (availIn_ == 0 && !NextInput()) break;  // the read failed and says why
    // Never asks for output past `limit`. The exits below keep outPos_ under it whenever the loop
    // comes back here.
    std::size_t availOut =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - outPos_));
    std::uint8_t* nextOut = out.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state, &availIn_, &nextIn_, &availOut, &nextOut, nullptr);
    const auto produced = static_cast<std::size_t>(nextOut - out.data());
    // Must come before outPos_ moves, since Keep takes it as the position of the chunk's first
    // byte.
    Keep(out.data(), produced);
    outPos_ += produced;
    font_.inflated += produced;
    if (result == BROTLI_DECODER_RESULT_ERROR) {
      Fail(0, "flux brotli invalide");
      break;
    }
    // Comes before the success test, because a stream of one byte too many can end with success in
    // the same call.
    if (checkEnd && outPos_ > stop) {
      Fail(0, "plus long décompressé que ses " + std::to_string(stop) + " octets annoncés");
      break;
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (outPos_ < dir_.streamLength) {
        Fail(0, std::to_string(outPos_) + " octets décompressés sur " +
                    std::to_string(dir_.streamLength) + " annoncés");
      }
      break;
    }
    // Comes before the test for missing input: a file cut after the last needed table still gives
    // those tables without a fault.
    if (!checkEnd && outPos_ >= stop) break;  // the needed tables are whole
    // Only when the decoder wants input, has used all it had and no compressed byte is left to
    // fetch is the stream known to be unfinished.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && availIn_ == 0 &&
        inPos_ >= reads_.Held(dir_.streamStart, dir_.compressedLength)) {
      FailEarlyEnd();
      break;
    }
  }
  // The loop leaves by `break` alone, so that the decoder is released on every path and its memory
  // is counted back.
  BrotliDecoderDestroyInstance(state);
}

/// WOFF2: the stream decoded as far as the needed tables go, and to its end
/// when the whole stream lies within the bound.
void InflateStream(FileReads& reads, const WoffDirectory& dir, const std::vector<char>& needed,
                   std::uint64_t bound, Kept& kept, InflatedFont& font, DecoderMemory& memory) {
  // The needed tables that can be kept; the others get their fault here and do not hold back the
  // rest.
  std::vector<std::uint16_t> reachable;
  std::uint64_t needEnd = 0;
  for (std::size_t i = 0; i < dir.tables.size(); ++i) {
    const WoffTable& t = dir.tables[i];
    if (!needed[i]) continue;
    if (t.transformed) {
      font.error.Fail(0, TableName(t) + " transformée : illisible");
    } else if (t.streamOffset + t.streamLength > bound) {
      font.error.Fail(0, TableName(t) + " : plus de " + MiB(bound) + " à décompresser");
    } else {
      reachable.push_back(static_cast<std::uint16_t>(i));
      // All tables share one stream, so reaching one means decoding everything before it: the
      // furthest end sets where decoding may stop.
      needEnd = std::max(needEnd, t.streamOffset + t.streamLength);
    }
  }
  // With a bound of 1000, a stream of 1500 and tables ending at 400 and 900, decoding stops at 900
  // and the stream's end is not checked. A stream of 800 is decoded to its end, even with no table
  // to keep.
  const bool whole = dir.streamLength <= bound;
  if (!whole && reachable.empty()) return;
  StreamInflater(reads, dir, kept, font, memory)
      .Run(reachable, whole ? dir.streamLength : needEnd, whole);
  for (const std::uint16_t i : reachable) {
    // Judged table by table, so one completed before the stream failed is still kept.
    kept.whole[i] = kept.bytes[i].size() == dir.tables[i].streamLength;
  }
}

// Big-endian, as sfnt stores its numbers. Only the low 16 bits of `v` are written, and `out` must
// already reach past `at` + 1.
void PutU16(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>(v >> 8);
  out[at + 1] = static_cast<char>(v);
}
void PutU32(std::string& out, std::size_t at, std::uint32_t v) {
  PutU16(out, at, v >> 16);
  PutU16(out, at + 2, v & 0xFFFFu);
}

/// The sfnt font, or collection, of the members with the tables kept whole.
std::string BuildSfnt(const WoffDirectory& dir, std::vector<Member> members, const Kept& kept) {
  const bool collection = !dir.members.empty();
  // A collection starts with 12 bytes and one 32-bit offset per member; a plain font starts with
  // its own directory at 0. With members of 3 and 2 tables the directories lie at 20 and 80 and
  // the data begins at 124.
  std::uint64_t at = collection ? 12 + 4 * std::uint64_t{members.size()} : 0;
  std::vector<std::uint64_t> memberAt;
  for (Member& m : members) {
    std::erase_if(m.tables, [&](std::uint16_t i) { return !kept.whole[i]; });
    memberAt.push_back(at);
    at += 12 + 16 * std::uint64_t{m.tables.size()};
  }
  // One place per table of the file, not per member: a table shared by several members is written
  // once and their records give the same offset.
  std::vector<std::uint64_t> dataAt(dir.tables.size());
  for (std::size_t i = 0; i < dir.tables.size(); ++i) {
    if (!kept.whole[i]) continue;
    dataAt[i] = at;
    // Rounds up to a multiple of 4, the alignment of sfnt tables: 5 bytes take 8. The padding is
    // zero from the fill of `out`.
    at += (kept.bytes[i].size() + 3) & ~std::uint64_t{3};
  }
  // The empty string is the sign of this case alone, since any font built has at least its 12-byte
  // header; InflateWebFont relies on that.
  if (at > 0xFFFFFFFFu) return {};  // beyond what 32-bit offsets reach
  std::string out(static_cast<std::size_t>(at), '\0');
  if (collection) {
    PutU32(out, 0, kCollectionFlavor);
    PutU32(out, 4, dir.collectionVersion);
    PutU32(out, 8, static_cast<std::uint32_t>(members.size()));
    for (std::size_t m = 0; m < members.size(); ++m)
      PutU32(out, 12 + 4 * m, static_cast<std::uint32_t>(memberAt[m]));
  }
  for (std::size_t m = 0; m < members.size(); ++m) {
    const auto base = static_cast<std::size_t>(memberAt[m]);
    PutU32(out, base, members[m].flavor);
    PutU16(out, base + 4, static_cast<std::uint32_t>(members[m].tables.size()));
    for (std::size_t r = 0; r < members[m].tables.size(); ++r) {
      const std::uint16_t i = members[m].tables[r];
      // A record is 16 bytes: tag, checksum, offset, length. The checksum is not written and stays
      // zero, as do the search fields at base + 6.
      const std::size_t record = base + 12 + 16 * r;
      std::memcpy(out.data() + record, dir.tables[i].tag, 4);
      PutU32(out, record + 8, static_cast<std::uint32_t>(dataAt[i]));
      // The true length, without the padding counted in the layout.
      PutU32(out, record + 12, static_cast<std::uint32_t>(kept.bytes[i].size()));
    }
  }
  for (std::size_t i = 0; i < dir.tables.size(); ++i) {
    if (kept.whole[i])
      std::memcpy(out.data() + dataAt[i], kept.bytes[i].data(), kept.bytes[i].size());
  }
  return out;
}

}  // namespace

bool IsWebFont(std::uint32_t signature) {
  return signature == kWoffSignature || signature == kWoff2Signature;
}

// Reads the directory, marks the tables to decompress, decompresses them by the file's format and
// builds an sfnt from those that came out whole. A fault in a table does not stop the build: the
// result then lacks that table and `error` is set beside it. When the directory cannot be read,
// sfnt stays empty.
InflatedFont InflateWebFont(FileReads& reads, const std::function<bool(const char* tag)>& wanted,
                            std::uint64_t bound) {
  InflatedFont font;
  WoffDirectory dir;
  if (!ReadDirectory(reads, &dir, font.error)) return font;
  const std::vector<Member> members = Members(dir, wanted);
  std::vector<char> needed(dir.tables.size());
  for (const Member& m : members) {
    // The union over the members, so a table that several of them list is decompressed once.
    for (const std::uint16_t i : m.tables) needed[i] = true;
  }
  Kept kept{std::vector<std::string>(dir.tables.size()), std::vector<char>(dir.tables.size())};
  DecoderMemory memory;
  if (dir.woff2) {
    InflateStream(reads, dir, needed, bound, kept, font, memory);
  } else {
    InflateTables(reads, dir, needed, bound, kept, font, memory);
  }
  // Taken after the decoders are done, so that the peak covers all their allocations.
  font.decoderMemory = memory.peak;
  font.sfnt = BuildSfnt(dir, members, kept);
  if (font.sfnt.empty()) font.error.Fail(0, "fonte trop grande");
  return font;
}

}  // namespace vz
