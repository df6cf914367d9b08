#include <gtest/gtest.h>

#include <string>

#include "platform/net.hpp"
#include "platform/windows/windows_support.hpp"
#include "text/transports.hpp"

// The drop file's line 11 as a Windows host writes it: the number of a socket handle. Within one
// process (Wine cannot carry a socket across by inheritance) the number is taken as the socket
// it names, and the telnet layer speaks on it.
namespace murk {
namespace {

std::string receive(SOCKET socket, std::size_t at_least) {
  std::string got;
  char buffer[256];
  while (got.size() < at_least) {
    int n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(Socket_Handle, The_Number_On_Line_11_Is_The_Socket_It_Names) {
  windows::Socket_Pair pair = windows::Make_Socket_Pair();
  const int handle = windows::Socket_To_Int(pair.reader);
  EXPECT_TRUE(Is_Open_Socket(handle));
  // What LORD itself writes there (a baud rate), and the standard descriptors, are no sockets.
  for (int other : {38400, 19200, 0, 1, 2})
    EXPECT_FALSE(Is_Open_Socket(other)) << other;

  {
    std::unique_ptr<Transport> caller = Make_Socket_Transport(handle, true, nullptr);
    ASSERT_TRUE(caller->Send("A\xff"));
    // The offers first, then the text with its 0xFF doubled.
    EXPECT_EQ(receive(pair.writer, 12), std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00"
                                                    "A\xff\xff",
                                                    12));
    ::send(pair.writer, "x\r\n", 3, 0);
    std::string keys;
    EXPECT_EQ(caller->Receive(keys, 5000), Wait_Result::Input);
    EXPECT_EQ(keys.substr(0, 1), "x");
  }
  // The socket is the host's: still open, and blocking, once the door is done with it.
  EXPECT_TRUE(Is_Open_Socket(handle));
  ::send(pair.writer, "y", 1, 0);
  char byte = 0;
  EXPECT_EQ(::recv(pair.reader, &byte, 1, 0), 1);
  EXPECT_EQ(byte, 'y');
  // A read with nothing there waits (here for its time limit) instead of failing at once.
  const DWORD limit_ms = 100;
  ::setsockopt(pair.reader, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms),
               sizeof limit_ms);
  EXPECT_EQ(::recv(pair.reader, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(::WSAGetLastError(), WSAETIMEDOUT);
  ::closesocket(pair.reader);
  ::closesocket(pair.writer);
}

}  // namespace
}  // namespace murk
