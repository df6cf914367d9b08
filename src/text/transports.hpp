#pragma once

#include <memory>

#include "platform/signals.hpp"
#include "text/transport.hpp"

// The production transports. Both wait on the caller and on `signals` (when not null) together:
// SIGHUP, SIGTERM and SIGINT end every wait and write at once (Terminate, and it stays in force),
// SIGUSR1 ends the next wait with Sysop_Exit. A write to a caller who does not read waits, but
// only within the limits of Transport::Limit_Sends, and never past the host's request to end or the
// sysop's exit key. Input that ends after keys were sent hands those keys over first.
namespace murk {

// Standard input and output: how a BBS runs a door on a pseudo-terminal, and the local console.
// When `input_fd` is a terminal it is put in raw mode (no echo, no line buffering, no signals from
// keys) until the transport is destroyed. The descriptors stay blocking; they are the host's.
std::unique_ptr<Transport> Make_Stdio_Transport(int input_fd, int output_fd, Signal_Watch* signals);

// A socket handed down by the host. With `telnet` the transport speaks telnet: it offers WILL
// ECHO, WILL SGA and WILL BINARY, strips negotiation from the input and doubles 0xFF on output.
// The socket stays blocking and is not closed (it is the host's).
std::unique_ptr<Transport> Make_Socket_Transport(int socket_fd, bool telnet, Signal_Watch* signals);

// True when `fd` is an open socket descriptor.
bool Is_Open_Socket(int fd);

}  // namespace murk
