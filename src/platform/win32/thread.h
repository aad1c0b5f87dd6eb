// Threads as the launcher starts them: created suspended, resumed, waited for and closed by handle.
#pragma once

#include "platform/win32/kernel_handle.h"

inline constexpr unsigned CREATE_SUSPENDED = 0x4;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

using ThreadProcedure = unsigned (*)(void* argument);

// Security attributes are not modelled and the stack size is the system's; returns null on failure. A thread
// whose handle is closed runs on by itself; one closed before it was ever resumed never runs its procedure.
HANDLE _beginthreadex(void* security, unsigned stackSize, ThreadProcedure procedure, void* argument,
                      unsigned flags, unsigned* threadId);
// Returns the previous suspend count (1 for a thread that was suspended), or DWORD(-1).
DWORD ResumeThread(HANDLE thread);
// Waits for a thread to end; only threads are waitable here. On the user-interface thread the wait answers
// every call waiting for that thread as failed (see platform/model/ui_calls.h) rather than hang.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
