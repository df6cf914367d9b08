/*
 * Gives the rest of the Windows layer its common ground: error codes turned into errno values,
 * Winsock started on demand, a connected pair of loopback sockets, and descriptors 0 to 2 turned
 * into standard handles. The pair stands in for a pipe, because select() on Windows takes sockets
 * only. Making a pair starts Winsock itself, so its callers need no earlier step. Socket failures
 * are thrown as std::system_error with the Winsock code, not passed through the errno mapping.
 */
#include "platform/windows/windows_support.hpp"

#include <cerrno>
#include <mutex>
#include <system_error>

namespace murk::windows {

// Many codes fall together, so the result cannot be turned back: a sharing violation and a denied
// access are both EACCES. A code not listed becomes EIO.
int Errno_Of(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_HANDLE_EOF:
      return 0;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

void Start_Winsock() {
  static std::once_flag started;
  // If the start fails, the exception leaves the flag unset and the next call tries again.
  std::call_once(started, [] {
    WSADATA data;
    if (int error = ::WSAStartup(MAKEWORD(2, 2), &data); error != 0)
      throw std::system_error(error, std::system_category(), "WSAStartup");
  });
}

Socket_Pair Make_Socket_Pair() {
  Start_Winsock();
  auto fail = [](const char* what, SOCKET a, SOCKET b, SOCKET c) -> Socket_Pair {
    // Read before the sockets are closed, since closesocket can replace the last error.
    int error = ::WSAGetLastError();
    for (SOCKET s : {a, b, c})
      if (s != INVALID_SOCKET) ::closesocket(s);
    throw std::system_error(error, std::system_category(), what);
  };
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) fail("socket", listener, INVALID_SOCKET, INVALID_SOCKET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // Port 0 lets Windows pick a free port; getsockname writes it back into address, which the
  // connect below uses.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::listen(listener, 1) != 0)
    fail("listen", listener, INVALID_SOCKET, INVALID_SOCKET);
  SOCKET writer = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The connection completes in the listener's queue, so one thread can connect first and accept
  // afterwards.
  if (writer == INVALID_SOCKET ||
      ::connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    fail("connect", listener, writer, INVALID_SOCKET);
  // Only our own end is taken: another program could connect to the port first.
  sockaddr_in writer_name{};
  int writer_size = sizeof writer_name;
  if (::getsockname(writer, reinterpret_cast<sockaddr*>(&writer_name), &writer_size) != 0)
    fail("getsockname", listener, writer, INVALID_SOCKET);
  SOCKET reader = INVALID_SOCKET;
  for (;;) {
    sockaddr_in peer{};
    int peer_size = sizeof peer;
    reader = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size);
    if (reader == INVALID_SOCKET) fail("accept", listener, writer, INVALID_SOCKET);
    // If the writer's own port is 50001, a peer from 50002 is closed and accept waits for the
    // next.
    if (peer.sin_port == writer_name.sin_port &&
        peer.sin_addr.s_addr == writer_name.sin_addr.s_addr)
      break;
    ::closesocket(reader);
  }
  ::closesocket(listener);
  // A byte written is a byte to see at once.
  BOOL on = TRUE;
  ::setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  // Neither end goes to a child process.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(reader), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(reinterpret_cast<HANDLE>(writer), HANDLE_FLAG_INHERIT, 0);
  // Both ends are still blocking and now belong to the caller, who closes them.
  return {reader, writer};
}

// The handles stay the process's own; GetStdHandle gives null when there is no such stream.
HANDLE Standard_Handle(int fd) {
  switch (fd) {
    case 0:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

}  // namespace murk::windows
