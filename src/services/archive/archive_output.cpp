/*
 * Lets minizip write an archive through the platform layer. The stream minizip passes to every
 * callback is the archive_output itself: writes go to its file and advance a position kept beside
 * it, and seeks move both. The first write or seek that fails is kept in failed, which the error
 * callback reports and the owner reads for the reason.
 */
#include "services/archive/archive_output.h"

namespace vantor {

namespace {

archive_output* output_of(voidpf stream) { return static_cast<archive_output*>(stream); }

// minizip opens the "path" it is given: here the output itself.
voidpf open_output(voidpf, const void* output, int) { return const_cast<void*>(output); }

uLong read_output(voidpf, voidpf, void*, uLong) { return 0; }

uLong write_output(voidpf, voidpf stream, const void* data, uLong size) {
  archive_output& out = *output_of(stream);
  // Only the first failure is kept, so a later one cannot hide its reason; returning 0 tells
  // minizip nothing was written.
  if (status written = out.file.write(data, size); !written) {
    if (!out.failed) out.failed = written.error();
    return 0;
  }
  out.position += static_cast<std::int64_t>(size);
  return size;
}

ZPOS64_T tell_output(voidpf, voidpf stream) { return static_cast<ZPOS64_T>(output_of(stream)->position); }

// For example, SEEK_CUR 10 at position 100 targets 110, and SEEK_END adds the file's size; a
// negative target fails without touching the file.
long seek_output(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  archive_output& out = *output_of(stream);
  auto target = static_cast<std::int64_t>(offset);
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) target += out.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) {
    const auto size = out.file.size();
    if (!size) return -1;
    target += *size;
  }
  if (target < 0) return -1;
  if (status moved = out.file.seek(target); !moved) {
    if (!out.failed) out.failed = moved.error();
    return -1;
  }
  out.position = target;
  return 0;
}

int close_output(voidpf, voidpf) { return 0; }

int error_output(voidpf, voidpf stream) { return output_of(stream)->failed ? 1 : 0; }

}  // namespace

zlib_filefunc64_def archive_output_functions() {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = open_output;
  functions.zread_file = read_output;
  functions.zwrite_file = write_output;
  functions.ztell64_file = tell_output;
  functions.zseek64_file = seek_output;
  functions.zclose_file = close_output;
  functions.zerror_file = error_output;
  return functions;
}

}  // namespace vantor
