#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace murk {

// The server side of telnet as a door speaks it: the offers made at the start, negotiation and
// subnegotiation taken out of the client's bytes (they are never key presses), 0xFF doubled on the
// way out. Answers follow the rule that keeps two sides from negotiating forever: a change of
// state is answered once, an acknowledgement of our own offer or a repeated request that changes
// nothing gets no answer, and an option we do not support is refused once. A client that keeps
// flipping an option gets a few answers and then silence, so it cannot keep the door busy. CR NUL
// and CR LF pass through as data; turning them into Enter is the key decoder's work.
class Telnet_Parser {
 public:
  static constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250,
                                Se = 240;
  static constexpr std::uint8_t Binary = 0, Echo = 1, Suppress_Go_Ahead = 3;

  // The offers to send when the connection starts: WILL ECHO, WILL SGA, WILL BINARY.
  std::string Start();
  // Takes bytes from the client as they arrive (a sequence may be split across calls); appends the
  // data to `data` and the answers to send back to `replies`.
  void Feed(std::string_view bytes, std::string& data, std::string& replies);
  // Bytes for the client: 0xFF doubled.
  static std::string Escape(std::string_view bytes);

  // An option is in force on our side (we echo, suppress go-ahead, send binary) or the client's.
  bool Ours_On(std::uint8_t option) const { return ours_[option] == Side::Yes; }
  bool Theirs_On(std::uint8_t option) const { return theirs_[option] == Side::Yes; }

 private:
  enum class Side : std::uint8_t { No, Yes, Offered };
  enum class State : std::uint8_t { Data, Iac, Option, Sub, Sub_Iac };

  void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
  void answer(std::string& replies, std::uint8_t verb, std::uint8_t option);
  static void append(std::string& out, std::uint8_t verb, std::uint8_t option);

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::array<Side, 256> ours_{};
  std::array<Side, 256> theirs_{};
  std::bitset<256> refused_ours_;
  std::bitset<256> refused_theirs_;
  std::array<std::uint8_t, 256> answers_{};
};

}  // namespace murk
