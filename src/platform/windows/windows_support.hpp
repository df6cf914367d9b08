#pragma once

// What the Windows side of the platform layer shares: the system headers in the order Winsock
// needs, handles carried in the int descriptors of the portable interfaces, and Windows error
// codes in the errno terms Io_Error speaks.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace murk::windows {

// Kernel handles, sockets included, are 32-bit values on 64-bit Windows too: Windows documents
// that a handle may be cut to 32 bits and sign-extended back, which is how the portable
// interfaces (and the drop file's line 11) carry them.
inline int Handle_To_Int(HANDLE handle) {
  return static_cast<int>(HandleToLong(handle));
}
inline HANDLE Int_To_Handle(int value) {
  return LongToHandle(value);
}
inline SOCKET Int_To_Socket(int value) {
  return static_cast<SOCKET>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value)));
}
inline int Socket_To_Int(SOCKET socket) {
  return static_cast<int>(static_cast<LONG_PTR>(socket));
}

// The errno value that matches a Windows error code, so Io_Error names the DOS run-time error
// the same way on both systems.
int Errno_Of(DWORD error);
inline int Last_Errno() {
  return Errno_Of(::GetLastError());
}

// Winsock is started once per process, before the first socket call; it is never stopped, since
// the sockets (the caller's among them) live until the process ends.
void Start_Winsock();

// A connected pair of loopback sockets: what a pipe is to poll() on POSIX, for select() here.
// Throws std::system_error when the system refuses.
struct Socket_Pair {
  SOCKET reader = INVALID_SOCKET;
  SOCKET writer = INVALID_SOCKET;
};
Socket_Pair Make_Socket_Pair();

// The handle behind one of the three standard descriptors (0, 1, 2).
HANDLE Standard_Handle(int fd);

}  // namespace murk::windows
