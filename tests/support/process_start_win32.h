#pragma once
// Starts a test's child process on Windows. Under Wine a start now and then
// fails with nothing wrong in the program (the system is busy with the other
// suites); such a failure says nothing about the program under test, so the
// start is tried again, and every failed try is reported with its error.

#include <windows.h>

#include <string>

namespace vantor::testing {

/// CreateProcessW with these arguments, tried up to five times; false only
/// when every try failed.
bool start_process(std::wstring& command_line, bool inherit_handles, DWORD flags, const wchar_t* folder,
                   STARTUPINFOW& startup, PROCESS_INFORMATION& process);

}  // namespace vantor::testing
