/*
 * Drives the Win32 program from a test: it starts the program in its own folder with no console
 * window, waits for it within a limit, finds its windows by owning process and text, and answers
 * its message box. start_program fills a started_program whose ok flag finish_program checks and
 * then clears, so a second finish returns -3 without touching the handles. The window helpers poll
 * or enumerate windows and return null when nothing matches.
 */
#include "program_driver.h"

#include "support/process_start_win32.h"
#include "ui/win32/win32_text.h"

namespace vantor::testing {

started_program start_program(const std::filesystem::path& program, const std::wstring& arguments) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
  started_program run;
  const std::wstring folder = program.parent_path().wstring();
  // The working folder is the program's own, as when a player starts it from there.
  run.ok = start_process(command, false, CREATE_NO_WINDOW, folder.c_str(), startup, run.process);
  return run;
}

long long finish_program(started_program& run, DWORD limit_ms) {
  // -3 for a run that never started and -2 for one that overran the limit; otherwise the DWORD
  // exit code, which cannot be negative once widened to long long.
  if (!run.ok) return -3;
  const bool ended = ::WaitForSingleObject(run.process.hProcess, limit_ms) == WAIT_OBJECT_0;
  // An overrunning program is terminated and then waited for, so its handles can be closed with no
  // process left running.
  if (!ended) {
    ::TerminateProcess(run.process.hProcess, 1);
    ::WaitForSingleObject(run.process.hProcess, INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(run.process.hProcess, &code);
  ::CloseHandle(run.process.hThread);
  ::CloseHandle(run.process.hProcess);
  run.ok = false;
  return ended ? static_cast<long long>(code) : -2;
}

HWND wait_for_window(DWORD process, const std::string& title) {
  struct search {
    DWORD process;
    const std::string& title;
    HWND found = nullptr;
  } wanted{process, title};
  // Polls up to 300 times, 100 ms apart (about 30 seconds), for a visible top-level window of that
  // process whose text is exactly the title.
  for (int tries = 0; tries < 300 && wanted.found == nullptr; ++tries) {
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto* into = reinterpret_cast<search*>(context);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner != into->process || !::IsWindowVisible(window) || window_text(window) != into->title) return TRUE;
          into->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found == nullptr) ::Sleep(100);
  }
  return wanted.found;
}

HWND child_with_text(HWND parent, const std::string& text) {
  struct search {
    const std::string& text;
    HWND found = nullptr;
  } wanted{text};
  ::EnumChildWindows(
      parent,
      [](HWND window, LPARAM context) -> BOOL {
        auto* into = reinterpret_cast<search*>(context);
        // Children match by prefix, unlike the exact title match in wait_for_window; the first
        // match in enumeration order wins.
        if (!window_text(window).starts_with(into->text)) return TRUE;
        into->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&wanted));
  return wanted.found;
}

std::string answer_message(DWORD process) {
  // A null window after the wait gives back the marker text instead of a label's text.
  const HWND box = wait_for_window(process, "信息：");
  if (box == nullptr) return "<no message>";
  std::string text;
  // The first label with text (the icon is a label too).
  for (HWND label = ::FindWindowExW(box, nullptr, L"Static", nullptr); label != nullptr && text.empty();
       label = ::FindWindowExW(box, label, L"Static", nullptr))
    text = window_text(label);
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  // Posting OK does not wait for the box, so this waits up to 5 seconds for it to go before
  // returning.
  for (int tries = 0; tries < 100 && ::IsWindow(box); ++tries) ::Sleep(50);
  return text;
}

}  // namespace vantor::testing
