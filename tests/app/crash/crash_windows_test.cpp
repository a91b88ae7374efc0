// The command-line patcher ended with TerminateProcess at every file
// operation, on Windows: afterwards the live bundle is whole, the stock
// bytes survive, and the next clean run ends in the complete state.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "formats/animation_bundle.h"
#include "support/game_folder.h"
#include "support/native_path.h"
#include "support/process_start_win32.h"

namespace vantor {
namespace {

using testing::file_bytes;

// The child's exit code and everything it wrote to standard error.
struct run_result {
  DWORD exit_code = 0;
  std::string err;
};

std::wstring widen(std::string_view text) { return testing::native_path(text).wstring(); }

// The test build of the patcher, built beside this program.
std::wstring crash_binary() {
  wchar_t own[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH * 4);
  std::wstring folder(own, length);
  // Everything up to and including the last separator is this program's folder, so the test build
  // has to sit beside it under this file name.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"vantor_patch_crashtest.exe";
}

// Runs the test build of the patcher; stop_at 0 never stops it.
run_result patch(const testing::game_folder& game, const char* command, long stop_at, bool count = false) {
  ::SetEnvironmentVariableW(L"VANTOR_STOP_AT", stop_at > 0 ? std::to_wstring(stop_at).c_str() : nullptr);
  ::SetEnvironmentVariableW(L"VANTOR_COUNT_OPERATIONS", count ? L"1" : nullptr);
  // The pipe is made inheritable so the child can write its standard error into it; the read end
  // is then taken back so that the child holds no reader.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ::CreatePipe(&read_end, &write_end, &inherit, 0);
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end;
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // The quoted patcher path, then --game with the quoted game root, then the command words as
  // given.
  std::wstring line = L"\"" + crash_binary() + L"\" --game \"" + widen(game.root()) + L"\" " + widen(command);
  PROCESS_INFORMATION process{};
  run_result result;
  if (!testing::start_process(line, true, 0, nullptr, startup, process)) {
    ::CloseHandle(read_end);
    ::CloseHandle(write_end);
    // A code that is neither 0 nor 9, so every exit-code check in the tests fails when the patcher
    // cannot be started.
    result.exit_code = 0xFFFF;
    return result;
  }
  ::CloseHandle(write_end);
  // The parent's write end is already closed, so once the child exits no writer is left and
  // ReadFile fails or reads 0 bytes, which ends the loop.
  char buffer[512];
  DWORD got = 0;
  while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) result.err.append(buffer, got);
  ::CloseHandle(read_end);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &result.exit_code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return result;
}

// A full run with counting on; the number after "operations: " on standard error is the command's
// operation count, or 0 if the line is absent.
long count_operations(const testing::game_folder& game, const char* command) {
  const auto result = patch(game, command, 0, true);
  const auto at = result.err.find("operations: ");
  return at == std::string::npos ? 0 : std::stol(result.err.substr(at + 12));
}

const byte_string& stock() { return testing::small_stock().bundle; }

struct crash_case {
  const char* name;
  const char* command;
  int upgrades_before;
  friend void PrintTo(const crash_case& c, std::ostream* os) { *os << c.name; }
};

class EndedAtEveryOperation : public ::testing::TestWithParam<crash_case> {};

// Counts the command's operations on a reference game, then for each k from 1 to that count runs
// the command on a fresh game that is stopped at operation k, and checks what it left.
TEST_P(EndedAtEveryOperation, LeavesTheGameRecoverable) {
  const auto& c = GetParam();
  testing::game_folder reference;
  for (int i = 0; i < c.upgrades_before; ++i) ASSERT_EQ(patch(reference, "upgrade", 0).exit_code, 0u);
  const byte_string old_bundle = file_bytes(reference.bundle());
  const long operations = count_operations(reference, c.command);
  // More than five operations, so the loop stops the command at a real sequence of steps.
  ASSERT_GT(operations, 5);
  const byte_string new_bundle = file_bytes(reference.bundle());
  const byte_string upgraded = testing::upgraded_bundle(stock(), reference.new_frames, reference.new_count);

  for (long k = 1; k <= operations; ++k) {
    SCOPED_TRACE(::testing::Message() << "ended at operation " << k << " of " << operations);
    testing::game_folder game;
    for (int i = 0; i < c.upgrades_before; ++i) ASSERT_EQ(patch(game, "upgrade", 0).exit_code, 0u);
    // A stop at operation k is expected to end the process with code 9; any other code means it
    // finished or failed elsewhere.
    EXPECT_EQ(patch(game, c.command, k).exit_code, 9u) << "the process was not ended at that operation";
    const byte_string bundle = file_bytes(game.bundle());
    // The live bundle must be whole: exactly the bytes before the command or the bytes after it,
    // never a mix.
    EXPECT_TRUE(bundle == old_bundle || bundle == new_bundle) << "torn: " << bundle.size() << " bytes";
    const bundle_kind live = inspect_bundle(game.bundle(), testing::small_stock().identity()).kind;
    // The stock bytes have to survive, either in the live bundle (still stock or fully upgraded)
    // or in the backup file.
    EXPECT_TRUE(live == bundle_kind::stock || live == bundle_kind::upgraded || file_bytes(game.backup()) == stock())
        << "stock prefix lost";
    // Whatever the end left, an upgrade now succeeds and is complete.
    EXPECT_EQ(patch(game, "upgrade", 0).exit_code, 0u);
    EXPECT_EQ(file_bytes(game.bundle()), upgraded);
    EXPECT_EQ(file_bytes(game.backup()), stock());
    EXPECT_EQ(file_bytes(game.pose()), game.pose_update);
    EXPECT_EQ(file_bytes(game.action()), game.action_update);
    // Stops at the first failing k, so one broken operation gives one report instead of one for
    // each later k.
    if (::testing::Test::HasFailure()) return;
  }
}

// A first upgrade from stock, an upgrade on an already upgraded game, and a restore after one
// upgrade; the name function turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Commands, EndedAtEveryOperation,
                         ::testing::Values(crash_case{"first_upgrade", "upgrade", 0},
                                           crash_case{"second_upgrade", "upgrade", 1},
                                           crash_case{"restore", "restore", 1}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vantor
