/*
 * Rebuilds a socket from a file holding one raw WSAPROTOCOL_INFOW and returns it as an int
 * descriptor.
 */
#include <cstring>

#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/windows/windows_support.hpp"

namespace murk {

std::optional<int> Adopt_Described_Socket(const std::string& path) {
  std::optional<std::string> bytes = Read_File_If_Present(path);
  // The size must match exactly, since the memcpy below fills the whole structure.
  if (!bytes || bytes->size() != sizeof(WSAPROTOCOL_INFOW)) return std::nullopt;
  windows::Start_Winsock();
  WSAPROTOCOL_INFOW info;
  std::memcpy(&info, bytes->data(), sizeof info);
  SOCKET socket =
      ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (socket == INVALID_SOCKET) return std::nullopt;
  return windows::Socket_To_Int(socket);
}

}  // namespace murk
