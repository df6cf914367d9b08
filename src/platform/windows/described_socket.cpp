/*
 * Rebuilds a socket in this process from a protocol description stored in a file, giving nullopt
 * if the file is missing or missized or Winsock refuses it; other read failures throw.
 */
#include <cstring>

#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/windows/windows_support.hpp"

namespace murk {

std::optional<int> Adopt_Described_Socket(const std::string& path) {
  // A description is one WSAPROTOCOL_INFOW; a file of another size describes nothing.
  std::optional<File_Part> bytes = Read_File_Part(path, sizeof(WSAPROTOCOL_INFOW));
  // The read stops at the limit, so a longer file also yields exactly this many bytes and the size
  // test alone would let it through.
  if (!bytes || !bytes->Whole() || bytes->bytes.size() != sizeof(WSAPROTOCOL_INFOW))
    return std::nullopt;
  windows::Start_Winsock();
  WSAPROTOCOL_INFOW info;
  std::memcpy(&info, bytes->bytes.data(), sizeof info);
  SOCKET socket =
      ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (socket == INVALID_SOCKET) return std::nullopt;
  return windows::Socket_To_Int(socket);
}

}  // namespace murk
