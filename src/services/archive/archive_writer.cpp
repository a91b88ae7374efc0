/*
 * Writes ZIP archives through minizip over an archive_output. create opens the file and minizip
 * over it. add_folder and add_file check and encode each name with store_entry_name, then open an
 * entry with a fixed date, write it and close it. close writes minizip's end of the archive, then
 * reports any kept output failure, flushes and closes the file. An ASCII name is stored as it is;
 * any other is stored as GBK bytes, with an Info-ZIP Unicode path field that holds the UTF-8 name.
 */
#include "services/archive/archive_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <optional>

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "services/archive/archive_error.h"
#include "services/archive/archive_output.h"
#include "services/archive/archive_paths.h"
#include "services/files.h"
#include "services/little_endian.h"
#include "services/texts.h"

namespace vantor {

namespace {

// 1980-01-01 00:00, the first time a ZIP header can hold: every entry has
// it, so a package does not change with the files' times.
constexpr uLong fixed_dos_time = 0x00210000;
constexpr uLong made_on_dos = 20;    // host 0 (MS-DOS), format version 2.0
constexpr uLong dos_archive = 0x20;  // FILE_ATTRIBUTE_ARCHIVE
constexpr uLong dos_folder = 0x10;   // FILE_ATTRIBUTE_DIRECTORY
// The header ID of that extra field, which is the first two bytes of stored_entry_name::extra.
constexpr std::uint16_t unicode_path_field = 0x7075;
// A source file of this many bytes or more is opened as a ZIP64 entry.
constexpr std::int64_t zip64_from = 0xFFFFFFFFLL;

}  // namespace

// The checks run on the name without one trailing slash, but the stored bytes keep it: "maps/a/"
// is checked as "maps/a" and stored as "maps/a/". An empty name or a lone "/" is unsafe_name.
outcome<stored_entry_name> store_entry_name(std::string_view name) {
  std::string_view bare = name;
  if (bare.ends_with('/')) bare.remove_suffix(1);
  // A backslash would be a separator to the unpacking on Windows.
  if (bare.empty() || bare.find('\\') != std::string_view::npos || !is_safe_entry_name(bare))
    return failure{archive_error::unsafe_name, std::string(name)};
  stored_entry_name stored;
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    stored.bytes = std::string(name);
    return stored;
  }
  const gbk_description gbk = description_in_gbk(name);
  stored.bytes.assign(gbk.bytes.begin(), gbk.bytes.end());
  // The unpacking takes a name that is valid UTF-8 as UTF-8: GBK bytes that
  // happen to be would come out as other characters.
  if (!gbk.missing_character.empty() || !is_valid_utf8(name) || entry_name_text(stored.bytes, false) != name)
    return failure{archive_error::name_not_gbk, std::string(name)};
  // Info-ZIP Unicode path: version 1, the CRC-32 of the stored name, the
  // name in UTF-8.
  const std::size_t data_size = 5 + name.size();
  // Layout: a two-byte ID and a two-byte data size, then the version, the CRC-32 and the name; a
  // 6-byte UTF-8 name gives data_size 11 and 15 bytes of extra.
  stored.extra.resize(4 + data_size);
  store_le16(stored.extra.data(), unicode_path_field);
  store_le16(stored.extra.data() + 2, static_cast<std::uint16_t>(data_size));
  stored.extra[4] = 1;
  store_le32(stored.extra.data() + 5,
             static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(stored.bytes.data()),
                                                static_cast<uInt>(stored.bytes.size()))));
  // The UTF-8 name starts after 4 header bytes, 1 version byte and 4 CRC bytes.
  std::copy(name.begin(), name.end(), stored.extra.begin() + 9);
  return stored;
}

struct archive_writer::open_archive {
  archive_output output;
  zipFile zip = nullptr;
  std::string path;

  // The kept output failure carries the platform's reason, so it wins over the generic fallback
  // tied to the archive path.
  failure failed_with(failure_kind fallback) const { return output.failed ? *output.failed : failure{fallback, path}; }
  status open_entry(const stored_entry_name& stored, bool folder, bool zip64) const {
    zip_fileinfo info{};
    info.dosDate = fixed_dos_time;
    info.external_fa = folder ? dos_folder : dos_archive;
    const auto extra_size = static_cast<uInt>(stored.extra.size());
    const void* extra = stored.extra.empty() ? nullptr : stored.extra.data();
    // The same extra field goes in both the local and the central header. Folders are stored
    // uncompressed and files are deflated at the best level; the negative window bits give raw
    // deflate data, the form ZIP holds.
    const int opened =
        zipOpenNewFileInZip4_64(zip, stored.bytes.c_str(), &info, extra, extra_size, extra, extra_size, nullptr,
                                folder ? 0 : Z_DEFLATED, folder ? 0 : Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, made_on_dos, 0, zip64 ? 1 : 0);
    if (opened != ZIP_OK) return failed_with(os_error::io_error);
    return {};
  }
};

archive_writer::archive_writer(std::unique_ptr<open_archive> archive) : archive_(std::move(archive)) {}
archive_writer::archive_writer(archive_writer&&) noexcept = default;
archive_writer& archive_writer::operator=(archive_writer&&) noexcept = default;
// close sets zip to null, so minizip is closed here only when close was never called; a moved-from
// writer has no archive.
archive_writer::~archive_writer() {
  if (archive_ && archive_->zip != nullptr) zipClose(archive_->zip, nullptr);
}

outcome<archive_writer> archive_writer::create(std::string_view path) {
  auto file = platform::open_file(path, platform::open_mode::create_new, platform::path_lookup::exact);
  if (!file) return file.error();
  auto archive = std::make_unique<open_archive>();
  archive->output.file = std::move(*file);
  archive->path = std::string(path);
  zlib_filefunc64_def functions = archive_output_functions();
  // minizip keeps the address of output as its stream, so the archive lives on the heap: moving
  // the writer moves only the pointer.
  archive->zip = zipOpen2_64(&archive->output, APPEND_STATUS_CREATE, nullptr, &functions);
  if (archive->zip == nullptr) return archive->failed_with(os_error::other);
  return archive_writer(std::move(archive));
}

status archive_writer::add_folder(std::string_view name) {
  std::string folder(name);
  // A folder entry is named with a trailing slash: "maps" becomes "maps/".
  if (!folder.ends_with('/')) folder += '/';
  const auto stored = store_entry_name(folder);
  if (!stored) return stored.error();
  if (status opened = archive_->open_entry(*stored, true, false); !opened) return opened;
  if (zipCloseFileInZip(archive_->zip) != ZIP_OK) return archive_->failed_with(os_error::io_error);
  return {};
}

status archive_writer::add_file(std::string_view name, std::string_view source) {
  const auto stored = store_entry_name(name);
  if (!stored) return stored.error();
  auto in = file_reader::open(source);
  if (!in) return in.error();
  const auto size = in->size();
  if (!size) return size.error();
  // The size measured here decides ZIP64 before any byte is written.
  if (status opened = archive_->open_entry(*stored, false, *size >= zip64_from); !opened) return opened;
  byte_string buffer = piece_buffer(*size);
  bool written = true;
  const auto read = read_in_pieces(*in, *size, buffer, [&](std::span<std::uint8_t> piece) {
    // A failed write returns false, which stops the reading.
    written = zipWriteInFileInZip(archive_->zip, piece.data(), static_cast<unsigned>(piece.size())) == ZIP_OK;
    return written;
  });
  // The entry is closed even after a failed read or write, and a read error is reported before a
  // write error.
  const bool closed = zipCloseFileInZip(archive_->zip) == ZIP_OK;
  if (!read) return read.error();
  if (!written || !closed) return archive_->failed_with(os_error::io_error);
  // The entry holds what the file held when it was measured.
  if (*read != *size) return failure{os_error::other, std::string(source)};
  return {};
}

status archive_writer::close() {
  const int closed = zipClose(archive_->zip, nullptr);
  archive_->zip = nullptr;
  if (closed != ZIP_OK) return archive_->failed_with(os_error::io_error);
  // zipClose writes the archive's end through the output first; only after that can a kept write
  // failure, the flush and the closing of the file tell whether all of it succeeded.
  if (archive_->output.failed) return *archive_->output.failed;
  if (status flushed = archive_->output.file.flush(); !flushed) return flushed;
  return archive_->output.file.close();
}

}  // namespace vantor
