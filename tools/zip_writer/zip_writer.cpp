/*
 * Writes ZIP archives through minizip, with the output file opened by the platform layer and
 * handed to minizip as an archive_output behind callback functions. A zip_writer creates the file,
 * add writes one item at a time as an entry, and close finishes the central directory and closes
 * the file. One ok_ flag is shared by these steps: once any step fails, later adds do nothing and
 * close returns false. When 65535 or more entries were added, close reopens the finished file and
 * inserts ZIP64 end records before its end record.
 */
#include "zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/files.h"
#include "services/archive/archive_output.h"
#include "services/little_endian.h"

namespace vantor {

namespace {

constexpr uLong made_on_unix = 0x031E;  // host 3 (Unix), format version 3.0

// The archive must have no comment, so this record is exactly the file's last 22 bytes.
constexpr std::size_t end_record_size = 22;

// Puts the ZIP64 end record and its locator before the end record of an
// archive without a comment, saying how many entries it holds: the end
// record is read, and written again after the two new records.
bool add_zip64_end_records(const std::string& path, std::uint64_t entries) {
  std::array<std::uint8_t, end_record_size> end_record{};
  std::int64_t end = 0;
  {
    auto in = platform::open_file(path, platform::open_mode::read);
    if (!in) return false;
    const auto size = in->size();
    if (!size || *size < static_cast<std::int64_t>(end_record_size)) return false;
    end = *size - static_cast<std::int64_t>(end_record_size);
    if (!in->seek(end)) return false;
    // A read may return fewer bytes than asked; a failed read, or one returning zero, before all
    // 22 bytes arrive gives up.
    for (std::size_t filled = 0; filled < end_record.size();) {
      const auto got = in->read(end_record.data() + filled, end_record.size() - filled);
      if (!got || *got == 0) return false;
      filled += *got;
    }
  }
  // Anything but the end record's signature here, such as a trailing comment, leaves the file
  // unchanged.
  if (load_le32(end_record.data()) != 0x06054B50) return false;
  // Holds a 56-byte ZIP64 record, then a 20-byte locator, then the old end record moved after
  // them.
  std::array<std::uint8_t, 56 + 20 + end_record_size> tail{};
  std::uint8_t* record = tail.data();
  store_le32(record, std::uint32_t{0x06064B50});  // ZIP64 end of central directory record
  // The record's size after its first 12 bytes: 56 - 12 = 44.
  store_le64(record + 4, 44);
  store_le16(record + 12, 45);
  store_le16(record + 14, 45);
  store_le64(record + 24, entries);
  store_le64(record + 32, entries);
  store_le64(record + 40, load_le32(end_record.data() + 12));  // the directory's size
  store_le64(record + 48, load_le32(end_record.data() + 16));  // and offset
  std::uint8_t* locator = record + 56;
  store_le32(locator, std::uint32_t{0x07064B50});
  // The ZIP64 record starts where the old end record did, so the locator points there.
  store_le64(locator + 8, static_cast<std::uint64_t>(end));
  store_le32(locator + 16, std::uint32_t{1});
  std::copy(end_record.begin(), end_record.end(), locator + 20);
  // The tail is written starting at the old end record's offset.
  auto out = platform::open_file(path, platform::open_mode::write_existing);
  return out && out->seek(end) && out->write(tail.data(), tail.size()) && out->close();
}

}  // namespace

zip_item file_item(std::string name, std::string_view contents, int method) {
  zip_item item;
  item.name = std::move(name);
  item.data.assign(contents.begin(), contents.end());
  item.method = method;
  return item;
}

zip_item folder_item(std::string name) {
  zip_item item;
  item.name = std::move(name);
  item.method = 0;
  item.external = unix_folder;
  return item;
}

zip_writer::zip_writer(const std::string& path) : path_(path) {
  // If the file cannot be opened, zip_ stays null and ok_ false, so add and close both return
  // false.
  auto file = platform::open_file(path, platform::open_mode::replace);
  if (!file) return;
  output_ = std::make_unique<archive_output>();
  output_->file = std::move(*file);
  // output_ is minizip's stream for every callback, so it must outlive zip_.
  zlib_filefunc64_def functions = archive_output_functions();
  zip_ = zipOpen2_64(output_.get(), APPEND_STATUS_CREATE, nullptr, &functions);
  ok_ = zip_ != nullptr;
}

zip_writer::~zip_writer() { close(); }

bool zip_writer::add(const zip_item& item) {
  if (!ok_) return false;
  zip_fileinfo info{};
  info.dosDate = item.dos_time;
  info.external_fa = item.external;
  const auto extra_size = static_cast<uInt>(item.local_extra.size());
  const bool large = item.data.size() >= 0xFFFFFFFFu;
  // Takes the method and local extra field from the item, writes raw deflate data (-MAX_WBITS),
  // and asks for ZIP64 sizes when the entry is large.
  ok_ = zipOpenNewFileInZip4_64(zip_, item.name.c_str(), &info,
                                item.local_extra.empty() ? nullptr : item.local_extra.data(), extra_size, nullptr, 0,
                                nullptr, item.method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, made_on_unix, 0, large ? 1 : 0) == ZIP_OK;
  for (std::size_t done = 0; ok_ && done < item.data.size();) {
    // minizip takes at most 4 GiB at once.
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(item.data.size() - done, 1u << 30));
    ok_ = zipWriteInFileInZip(zip_, item.data.data() + done, piece) == ZIP_OK;
    done += piece;
  }
  // The entry is closed even after a failed write.
  ok_ = zipCloseFileInZip(zip_) == ZIP_OK && ok_;
  if (ok_) ++entries_;
  return ok_;
}

bool zip_writer::close() {
  // A second call, such as the destructor's after an explicit close, returns false.
  if (zip_ == nullptr) return false;
  const bool closed = zipClose(zip_, nullptr) == ZIP_OK && !output_->failed && output_->file.close().ok();
  zip_ = nullptr;
  // output_ is freed only after zipClose, which still writes through it.
  output_.reset();
  ok_ = ok_ && closed;
  // From 65535 entries on, the 16-bit counts in the end record cannot hold the number of entries.
  if (ok_ && entries_ >= 0xFFFF) ok_ = add_zip64_end_records(path_, entries_);
  return ok_;
}

bool write_zip_archive(const std::string& path, const std::vector<zip_item>& items) {
  zip_writer writer(path);
  // Results of add are not checked; a failed add leaves ok_ false, and close reports it.
  for (const auto& item : items) writer.add(item);
  return writer.close();
}

}  // namespace vantor
