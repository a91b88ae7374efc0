// The front door of the file system calls, the same on every system: each
// public call is defined here once, with its argument checks, the question
// to the fault hook, the letter-case lookup (letter_case.cpp) and the
// portable algorithms (recursive removal, the copy loop, the flush walk of a
// tree, the lock's wait). The native primitives under it are in platform_posix.cpp or
// platform_win32.cpp (platform/native.h).

#include "platform/files.h"

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "platform/flush_walk.h"
#include "platform/hook_calls.h"
#include "platform/letter_case.h"
#include "platform/native.h"

namespace vantor::platform {

namespace {

// The failure of a call given no path: nothing can be at an empty path.
failure no_path() { return failure{os_error::not_found, {}}; }

// With path_lookup::exact the path is used just as given, so resolve_path never lists a folder to
// match letter case; any other lookup goes through resolve_path.
std::string looked_up(std::string_view path, path_lookup lookup) {
  return lookup == path_lookup::exact ? std::string(path) : resolve_path(path);
}

// A folder's calls that take "" as the current folder.
std::string folder_or_current(std::string_view path) {
  // An empty path stands for ".", so these calls act on the current folder, where the other calls
  // answer no_path for an empty path.
  return resolve_path(path.empty() ? std::string_view(".") : path);
}

// Removes a resolved entry and, for a folder, everything in it first.
status remove_resolved(const std::string& path) {
  // look_at reports a link as a link, so a link to a folder takes the file branch below: only the
  // link goes, and its target's contents are never walked.
  const auto kind = native::look_at(path);
  if (!kind) return kind.error();
  native::allow_removal(path);
  if (*kind != entry_kind::folder) {
    if (const auto refusal = hook_calls::refused(operation::remove, path)) return *refusal;
    return native::remove_file(path);
  }
  // result stays success until the first child fails. Later children are still tried, but their
  // failures are not kept. For example, if child a fails with in_use and child b with not_found,
  // in_use is what the caller gets.
  status result;
  for (const auto& name : list_folder(path)) {
    const status removed = remove_resolved(join_path(path, name));
    if (!removed && result) result = removed;
  }
  // The folder itself is put to the hook only after its children were tried. A refusal replaces
  // result only when every child went, so an earlier child's failure still wins over it.
  if (const auto refusal = hook_calls::refused(operation::remove, path)) return result ? status(*refusal) : result;
  // The folder's own failure is kept only when no child failed before it.
  if (status gone = native::remove_folder(path); !gone && result) result = gone;
  return result;
}

// Whether a resolved path names a folder, for the calls that take only one.
status folder_at(const std::string& path) {
  const auto kind = native::look_at(path);
  if (!kind) return kind.error();
  // Links are not followed by look_at, so a link to a folder is refused here as not_a_file, naming
  // the path.
  if (*kind != entry_kind::folder) return failure{os_error::not_a_file, path};
  return {};
}

}  // namespace

// --- paths ------------------------------------------------------------------

std::string join_path(std::string_view folder, std::string_view part) {
  // A separator goes in only when both sides are non-empty and neither brings one to the seam: "a"
  // and "b" give a, path_separator, b; "a/" and "b" give "a/b"; "" and "b" give "b".
  std::string joined(folder);
  if (!joined.empty() && !is_separator(joined.back()) && !part.empty() && !is_separator(part.front()))
    joined += path_separator;
  joined += part;
  return joined;
}

// Traces: "a/b/c" stops after the "/" at index 3, so last becomes 3 and the answer is "a/b". "/a"
// leaves last at 0, which keeps the root "/". "a" has no separator and gives "". "a/" gives "a".
std::string parent_folder(std::string_view path) {
  std::size_t last = path.size();
  while (last > 0 && !is_separator(path[last - 1])) --last;
  if (last == 0) return {};
  --last;
  if (last == 0) return std::string(path.substr(0, 1));
  // "C:\x" reaches last 2 with ':' at index 1, so "C:\" is kept whole rather than cut to "C:",
  // which would name the drive's current folder instead.
  if (native::paths_have_drives && last == 2 && path[1] == ':') return std::string(path.substr(0, 3));  // C:\ keeps it
  return std::string(path.substr(0, last));
}

// --- looking at entries -------------------------------------------------------

status check_folder(std::string_view path) {
  if (path.empty()) return no_path();
  return native::check_folder(resolve_path(path));
}

entry_kind kind_of(std::string_view path, path_lookup lookup) {
  if (path.empty()) return entry_kind::none;
  // As resolve_path would, the path is looked at as given first; only when
  // nothing is there is it resolved, and then looked at once more.
  const std::string exact(path);
  // An exact hit costs no folder listing. A failed look, whether nothing is there or an error,
  // falls through to resolution.
  if (auto kind = native::look_at(exact)) return *kind;
  if (lookup == path_lookup::exact) return entry_kind::none;
  const std::string resolved = resolve_missing_path(path);
  // When resolution changed nothing, a second look would only repeat the first one, so none is
  // answered without asking again.
  if (resolved == exact) return entry_kind::none;
  return native::look_at(resolved).value_or(entry_kind::none);
}

std::vector<std::string> list_folder(std::string_view folder) {
  // Every listing goes through here, including those made by remove_resolved and
  // flush_files_below, so the fault hook hears of each one.
  hook_calls::note_listing(folder);
  return native::list_folder(std::string(folder));
}

// --- file -------------------------------------------------------------------

file::file(file&& other) noexcept : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

file& file::operator=(file&& other) noexcept {
  if (this != &other) {
    // A file this object still holds is closed silently first, so its close result is lost. The
    // source is left at -1, so its destructor closes nothing.
    if (handle_ >= 0) native::close_quietly(handle_);
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

file::~file() {
  // Nothing is reported from here. A caller that must know whether data was lost calls close()
  // first, which leaves handle_ at -1 so nothing is closed twice.
  if (handle_ >= 0) native::close_quietly(handle_);
}

outcome<std::size_t> file::read(void* buffer, std::size_t size) {
  // A closed or moved-from file fails as other, naming its path, before the hook is asked.
  if (handle_ < 0) return fail(os_error::other);
  if (const auto refusal = hook_calls::refused(operation::read, path_)) return *refusal;
  return native::read(handle_, buffer, size, path_);
}

status file::write(const void* data, std::size_t size) {
  if (handle_ < 0) return fail(os_error::other);
  const fault answer = hook_calls::ask(operation::write, path_);
  // A full fault writes nothing. A partial fault goes on to a short write below.
  if (answer.error && !answer.partial) return fail(*answer.error);
  // A partial fault is a short write: half gets to the file, then the failure.
  if (status put = native::write(handle_, data, answer.error ? size / 2 : size, path_); !put) return put;
  if (answer.error) return fail(*answer.error);
  return {};
}

status file::seek(std::int64_t offset) {
  if (handle_ < 0) return fail(os_error::other);
  if (const auto refusal = hook_calls::refused(operation::seek, path_)) return *refusal;
  return native::seek(handle_, offset, path_);
}

outcome<std::int64_t> file::size() {
  if (handle_ < 0) return fail(os_error::other);
  if (const auto refusal = hook_calls::refused(operation::size, path_)) return *refusal;
  return native::size(handle_, path_);
}

status file::flush() {
  if (handle_ < 0) return fail(os_error::other);
  if (const auto refusal = hook_calls::refused(operation::flush, path_)) return *refusal;
  return native::flush(handle_, path_);
}

status file::set_times(file_time access, file_time modification) {
  if (handle_ < 0) return fail(os_error::other);
  // The hook is asked under the same operation as the path-based set_file_times, so one fault for
  // it reaches both ways of setting times.
  if (const auto refusal = hook_calls::refused(operation::set_file_times, path_)) return *refusal;
  return native::set_times(handle_, access, modification, path_);
}

status file::close() {
  if (handle_ < 0) return fail(os_error::other);
  // handle_ is cleared before anything else, so even a refused or failing close leaves the object
  // closed, and the destructor never closes the handle again.
  const native::handle handle = std::exchange(handle_, -1);
  if (const auto refusal = hook_calls::refused(operation::close, path_)) {
    // A refused close still closes the handle, quietly, so the refusal does not leak it.
    native::close_quietly(handle);
    return *refusal;
  }
  return native::close(handle, path_);
}

outcome<file> open_file(std::string_view path, open_mode mode, path_lookup lookup) {
  if (path.empty()) return no_path();
  if (mode == open_mode::read && lookup == path_lookup::letter_case) {
    // A file to read is mostly there as named: opening it is the look, and
    // the name is resolved only when nothing is there.
    std::string exact(path);
    if (const auto refusal = hook_calls::refused(operation::open, exact)) return *refusal;
    auto handle = native::open(exact, mode);
    if (handle) return file(*handle, std::move(exact));
    // Only not_found goes on to resolution. Any other failure is the answer for the name as given.
    if (handle.error().kind != os_error::not_found) return handle.error();
    std::string resolved = resolve_missing_path(path);
    // When resolution found nothing different, the first not_found is returned, naming the exact
    // path.
    if (resolved == exact) return handle.error();
    // The hook is asked again for the resolved name, so it sees each path that is actually opened.
    if (const auto refusal = hook_calls::refused(operation::open, resolved)) return *refusal;
    handle = native::open(resolved, mode);
    if (!handle) return handle.error();
    return file(*handle, std::move(resolved));
  }
  // Writing modes, and any exact lookup, resolve first and open once. With letter_case, a new file
  // is thus created under the folders' names on disk, with its own name kept as asked.
  std::string resolved = looked_up(path, lookup);
  if (const auto refusal = hook_calls::refused(operation::open, resolved)) return *refusal;
  const auto handle = native::open(resolved, mode);
  if (!handle) return handle.error();
  // The file constructor is private; open_file is its friend.
  return file(*handle, std::move(resolved));
}

// --- whole entries ------------------------------------------------------------

status rename_over(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return no_path();
  const std::string source = resolve_path(from);
  // Both ends are resolved, so a target missing as given keeps its own name while its existing
  // folders take their names on disk.
  const std::string target = resolve_path(to);
  if (const auto refusal = hook_calls::refused(operation::rename, source, target)) return *refusal;
  return native::rename_over(source, target);
}

status remove_file(std::string_view path) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  // The hook is asked before the folder check, so a refusal wins even when a folder is at the
  // path.
  if (const auto refusal = hook_calls::refused(operation::remove, resolved)) return *refusal;
  // Windows answers "access denied" for a folder, which would be retried and
  // then told as a refusal; the answer is the same everywhere this way.
  if (native::look_at(resolved).value_or(entry_kind::none) == entry_kind::folder)
    return failure{os_error::not_a_file, resolved};
  return native::remove_file(resolved);
}

status copy_file(std::string_view from, std::string_view to) {
  // An empty path on either side fails as not_found, naming from.
  if (from.empty() || to.empty()) return failure{os_error::not_found, std::string(from)};
  const std::string source = resolve_path(from);
  const std::string target = resolve_path(to);
  if (const auto refusal = hook_calls::refused(operation::copy, source, target)) return *refusal;

  // native::open is called directly rather than open_file, so the hook is asked only the copy
  // question above, not an open question for each end.
  const auto in = native::open(source, open_mode::read);
  if (!in) return in.error();
  // create_new makes the copy fail when anything is already at the target. The source is closed
  // before that failure returns.
  const auto out = native::open(target, open_mode::create_new);
  if (!out) {
    native::close_quietly(*in);
    return out.error();
  }
  // One buffer of 1 << 20 = 1048576 bytes serves the whole copy.
  std::vector<char> buffer(std::size_t{1} << 20);
  status copied;
  // The loop runs while every step succeeds. A read error or a failed write ends it with copied
  // holding why, and a read of 0 bytes is the end of the source. For example, reads of 1 MiB, 1
  // MiB and 0.5 MiB, then 0.
  while (copied) {
    const auto got = native::read(*in, buffer.data(), buffer.size(), source);
    if (!got) {
      copied = got.error();
    } else if (*got == 0) {
      break;
    } else {
      copied = native::write(*out, buffer.data(), *got, target);
    }
  }
  native::close_quietly(*in);
  // The target is closed even after a copy failure, so its handle never leaks. A copy failure
  // outranks a close failure; on success, the close result is the answer.
  status closed = native::close(*out, target);
  if (!copied) return copied;
  return closed;
}

status check_replaceable(std::string_view path) {
  if (path.empty()) return no_path();
  return native::check_replaceable(resolve_path(path));
}

status link_file(std::string_view existing, std::string_view new_path) {
  if (existing.empty() || new_path.empty()) return no_path();
  const std::string source = resolve_path(existing);
  const std::string target = resolve_path(new_path);
  // The hook is asked before the look, so a refusal comes even when nothing is at existing.
  if (const auto refusal = hook_calls::refused(operation::link, source, target)) return *refusal;
  const auto kind = native::look_at(source);
  if (!kind) return kind.error();
  // look_at does not follow links, so a symbolic link at existing is refused as not_a_file rather
  // than linking its target.
  if (*kind != entry_kind::file) return failure{os_error::not_a_file, source};
  return native::make_hard_link(source, target);
}

status remove_entry(std::string_view path) {
  if (path.empty()) return no_path();
  // The path is resolved once here. Entries below are joined from listed names, which already
  // carry their letter case on disk.
  return remove_resolved(resolve_path(path));
}

status create_folder(std::string_view path, path_lookup lookup) {
  if (path.empty()) return no_path();
  // Only this call and open_file take a lookup; the other whole-entry calls always resolve.
  const std::string resolved = looked_up(path, lookup);
  if (const auto refusal = hook_calls::refused(operation::create_folder, resolved)) return *refusal;
  return native::create_folder(resolved);
}

status remove_folder(std::string_view path) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::remove, resolved)) return *refusal;
  // The hook is asked first, so a refusal comes even when no folder is there.
  if (status folder = folder_at(resolved); !folder) return folder;  // a link is never followed
  return native::remove_folder(resolved);
}

status flush_folder(std::string_view path) {
  const std::string resolved = folder_or_current(path);
  if (const auto refusal = hook_calls::refused(operation::flush, resolved)) return *refusal;
  return native::flush_folder(resolved);
}

status flush_tree(std::string_view folder) {
  const std::string resolved = folder_or_current(folder);
  if (const auto refusal = hook_calls::refused(operation::flush_tree, resolved)) return *refusal;
  if (status is_folder = folder_at(resolved); !is_folder) return is_folder;
  // When the native side can flush the whole file system at once, its answer is final. Otherwise
  // the tree is walked, flushing each file with native::flush_file_at.
  if (auto whole = native::flush_file_system(resolved)) return *whole;
  return flush_files_below(resolved, native::flush_file_at);
}

outcome<std::uint64_t> free_space(std::string_view path) {
  const std::string resolved = folder_or_current(path);
  if (const auto refusal = hook_calls::refused(operation::free_space, resolved)) return *refusal;
  return native::free_space(resolved);
}

status check_writable(std::string_view folder) {
  const std::string resolved = folder_or_current(folder);
  if (const auto refusal = hook_calls::refused(operation::check_writable, resolved)) return *refusal;
  if (status is_folder = check_folder(resolved); !is_folder) return is_folder;  // links followed
  return native::check_writable(resolved);
}

// The walk is depth first: every file and subfolder below is flushed before the folder's own
// entries. Links, pipes and other kinds are skipped, so a link to a folder is not walked. The
// first failure stops the walk at once, unlike remove_resolved, which tries the rest.
status flush_files_below(const std::string& folder, const std::function<status(const std::string&)>& flush_file) {
  for (const auto& name : list_folder(folder)) {
    const std::string path = join_path(folder, name);
    const auto kind = native::look_at(path);
    if (!kind) continue;  // gone meanwhile
    if (*kind == entry_kind::folder) {
      if (status flushed = flush_files_below(path, flush_file); !flushed) return flushed;
    } else if (*kind == entry_kind::file) {
      if (status flushed = flush_file(path); !flushed) return flushed;
    }
  }
  // This is reached only when every child flushed, and an empty folder is flushed here too.
  return native::flush_folder(folder);
}

// --- the run lock ---------------------------------------------------------------

folder_lock::folder_lock(folder_lock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

folder_lock& folder_lock::operator=(folder_lock&& other) noexcept {
  if (this != &other) {
    // A lock this object still holds is let go before it takes the other's, and the source is left
    // at -1.
    if (handle_ >= 0) native::close_quietly(handle_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

// Closing the handle lets the lock go (and, on Windows, deletes the lock file).
folder_lock::~folder_lock() {
  if (handle_ >= 0) native::close_quietly(handle_);
}

outcome<folder_lock> lock_folder(std::string_view path, std::chrono::milliseconds wait) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::lock_folder, resolved)) return *refusal;
  // The deadline is checked only after a failed try, so a wait of 0 or less still makes one
  // attempt.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    auto taken = native::try_lock(resolved);
    if (taken) return folder_lock(*taken);
    // Only busy is waited out; any other failure returns at once. With a wait of 100 ms, tries
    // come about every 20 ms, at 0, 20, ... 100, and then busy is returned.
    if (taken.error().kind != os_error::busy || std::chrono::steady_clock::now() >= deadline) return taken.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string_view folder_lock_file_name() { return native::lock_file_name; }

// --- held folders ------------------------------------------------------------------

outcome<held_folder> held_folder::open(std::string_view path) {
  if (path.empty()) return no_path();
  // Only open resolves letter case; the calls inside a held folder use names exactly as given.
  std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::open_folder, resolved)) return *refusal;
  const auto handle = native::open_folder(resolved);
  if (!handle) return handle.error();
  return held_folder(*handle, std::move(resolved));
}

held_folder::held_folder(held_folder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

held_folder& held_folder::operator=(held_folder&& other) noexcept {
  if (this != &other) {
    // Any folder this object still holds is let go first, through release.
    release();
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

held_folder::~held_folder() { release(); }

void held_folder::release() {
  // handle_ is set to -1 before the native release, so release then the destructor, or release
  // twice, lets the folder go only once.
  if (handle_ >= 0) native::release_folder(std::exchange(handle_, -1));
}

outcome<held_folder> held_folder::duplicate() const {
  // A released or moved-from hold fails as other, naming its path.
  if (handle_ < 0) return failure{os_error::other, path_};
  const auto handle = native::duplicate_folder(handle_, path_);
  if (!handle) return handle.error();
  return held_folder(*handle, path_);
}

namespace {

// Why a call on the entry at path in a held folder may not go ahead: the
// folder is not held, or the fault hook refuses it.
std::optional<failure> refused_in(native::handle folder, operation op, const std::string& path) {
  // A folder that is not held, after release or a move, fails as other, naming the entry's path,
  // before the hook is asked.
  if (folder < 0) return failure{os_error::other, path};
  return hook_calls::refused(op, path);
}

}  // namespace

outcome<held_folder> held_folder::open_folder(std::string_view name) const {
  // path is path_ joined with name and serves only messages, the hook and the new hold's path. The
  // native call gets name alone and works relative to handle_.
  std::string path = inside(name);
  if (const auto refusal = refused_in(handle_, operation::open_folder, path)) return *refusal;
  const auto handle = native::open_folder_in(handle_, std::string(name), path);
  if (!handle) return handle.error();
  return held_folder(*handle, std::move(path));
}

status held_folder::create_folder(std::string_view name) const {
  const std::string path = inside(name);
  if (const auto refusal = refused_in(handle_, operation::create_folder, path)) return *refusal;
  return native::create_folder_in(handle_, std::string(name), path);
}

outcome<file> held_folder::create_file(std::string_view name) const {
  std::string path = inside(name);
  // Creating asks the hook as an open, the operation open_file uses too, so one fault for opening
  // reaches both.
  if (const auto refusal = refused_in(handle_, operation::open, path)) return *refusal;
  const auto handle = native::create_file_in(handle_, std::string(name), path);
  if (!handle) return handle.error();
  return file(*handle, std::move(path));
}

outcome<file> held_folder::rewrite_file(std::string_view name) const {
  std::string path = inside(name);
  if (const auto refusal = refused_in(handle_, operation::open, path)) return *refusal;
  const auto handle = native::rewrite_file_in(handle_, std::string(name), path);
  if (!handle) return handle.error();
  return file(*handle, std::move(path));
}

status held_folder::remove_file(std::string_view name) const {
  const std::string path = inside(name);
  if (const auto refusal = refused_in(handle_, operation::remove, path)) return *refusal;
  return native::remove_file_in(handle_, std::string(name), path);
}

entry_kind held_folder::kind_of(std::string_view name) const {
  // No hook is asked, and nothing fails: a folder not held, or any error of the look, is none.
  if (handle_ < 0) return entry_kind::none;
  return native::look_at_in(handle_, std::string(name), inside(name)).value_or(entry_kind::none);
}

bool held_folder::is_at(std::string_view path) const {
  // A released folder or an empty path answers false without asking the system.
  return handle_ >= 0 && !path.empty() && native::is_held_folder_at(handle_, std::string(path));
}

std::size_t held_folders_to_keep() { return native::folders_kept_held; }

// --- attributes -------------------------------------------------------------------

bool is_writable(file_permissions permissions) {
  // The bit's meaning is the system's own: where write_permission_bit_allows is true, a set bit
  // means writable; otherwise a clear bit does. Only that one bit is tested.
  return ((permissions.bits & native::write_permission_bit) != 0) == native::write_permission_bit_allows;
}

status set_writable(std::string_view path, bool writable) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  // Like the other attribute calls, this resolves the path and asks the hook before the system is
  // asked.
  if (const auto refusal = hook_calls::refused(operation::set_writable, resolved)) return *refusal;
  return native::set_writable(resolved, writable);
}

outcome<file_permissions> permissions_of(std::string_view path) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::permissions, resolved)) return *refusal;
  return native::permissions_of(resolved);
}

status set_permissions(std::string_view path, file_permissions permissions) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::set_permissions, resolved)) return *refusal;
  return native::set_permissions(resolved, permissions);
}

outcome<std::string> read_link(std::string_view path) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::read_link, resolved)) return *refusal;
  return native::read_link(resolved);
}

status make_link(std::string_view link_text, std::string_view path) {
  // link_text is stored as given and never resolved, since it is the link's content and need not
  // exist; only the path where the link is made is resolved.
  if (path.empty() || link_text.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::make_link, resolved)) return *refusal;
  return native::make_link(std::string(link_text), resolved);
}

status set_file_times(std::string_view path, file_time access, file_time modification) {
  if (path.empty()) return no_path();
  const std::string resolved = resolve_path(path);
  if (const auto refusal = hook_calls::refused(operation::set_file_times, resolved)) return *refusal;
  return native::set_file_times(resolved, access, modification);
}

}  // namespace vantor::platform
