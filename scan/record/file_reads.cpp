// SPDX-License-Identifier: MIT
#include "scan/record/file_reads.h"

#include "scan/base/io_error.h"

namespace vz {

// Clips each request to the file's end, charges it to the per-file budget, then reads it; one
// refusal for the budget makes the later calls fail too, even empty ones.
bool FileReads::Fetch(std::uint64_t offset, std::uint64_t n, std::string* out,
                      std::string_view what, ReadFault& error, std::uint64_t until) {
  const std::uint64_t avail = Held(offset, n);
  if (exhausted_ || avail > bound_ - used_) {
    exhausted_ = true;
    out->clear();
    error.Fail(0, std::string(what) + " : plus de " + std::to_string(bound_ >> 20) +
                      " Mio à lire dans le fichier");
    return false;
  }
  out->resize(static_cast<std::size_t>(avail));
  // Charged before the read, so a failed read also uses up budget.
  used_ += avail;
  if (avail > 0) {
    if (ReadFault fault =
            source_.ReadAt(offset, out->size(), reinterpret_cast<std::uint8_t*>(out->data()),
                           std::max(until, offset + avail))) {
      out->clear();
      fault.detail = what;
      error.Fail(fault);
      return false;
    }
  }
  // The bytes that exist stay in `out`: asking for 100 where 54 remain gives 54 and false.
  if (avail < n) {
    error.Fail(kIoReadShort, std::string(what) + " : le fichier s'arrête avant sa fin");
    return false;
  }
  return true;
}

}  // namespace vz
