#pragma once
// The archive file as minizip writes it. minizip's own file functions use
// stdio; these write through the platform layer instead, so a folder named
// in any script works on every system, and the first failure is kept with
// its reason.

#include <minizip/ioapi.h>

#include <cstdint>
#include <optional>

#include "platform/files.h"
#include "platform/outcome.h"

namespace vantor {

/// An archive file open for writing, and where minizip stands in it.
struct archive_output {
  platform::file file;
  std::int64_t position = 0;
  std::optional<failure> failed;  ///< the first write or seek that failed
};

/// minizip's file functions over an archive_output, which is given to
/// zipOpen2_64 in place of a path. Closing does nothing: the owner closes
/// the file, which says whether that worked.
zlib_filefunc64_def archive_output_functions();

}  // namespace vantor
