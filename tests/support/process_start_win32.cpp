/*
 * Wraps CreateProcessW in a retry loop: each failed start is reported on stderr with its Windows
 * error and tried again after a 200 ms pause, and the fifth failure returns false.
 */
#include "process_start_win32.h"

#include <cstdio>

namespace vantor::testing {

bool start_process(std::wstring& command_line, bool inherit_handles, DWORD flags, const wchar_t* folder,
                   STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  constexpr int tries = 5;
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit_handles ? TRUE : FALSE, flags, nullptr,
                         folder, &startup, &process) != 0)
      return true;
    std::fprintf(stderr, "starting a test process failed (Windows error %lu), try %d of %d\n", ::GetLastError(),
                 attempt, tries);
    // No pause follows the last failed try.
    if (attempt == tries) return false;
    ::Sleep(200);
  }
}

}  // namespace vantor::testing
