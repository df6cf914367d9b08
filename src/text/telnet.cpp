#include "text/telnet.hpp"

namespace murk {
namespace {

// What we do ourselves, and what we let the client do (it may send binary and drop go-aheads; it
// must not echo, the door does that).
bool we_support(std::uint8_t option) {
  return option == Telnet_Parser::Echo || option == Telnet_Parser::Suppress_Go_Ahead ||
         option == Telnet_Parser::Binary;
}

bool client_may(std::uint8_t option) {
  return option == Telnet_Parser::Suppress_Go_Ahead || option == Telnet_Parser::Binary;
}

// Answers per option: enough for any honest client to change its mind a few times.
constexpr std::uint8_t Answer_Limit = 8;

}  // namespace

void Telnet_Parser::append(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(Iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void Telnet_Parser::answer(std::string& replies, std::uint8_t verb, std::uint8_t option) {
  if (answers_[option] >= Answer_Limit) return;
  ++answers_[option];
  append(replies, verb, option);
}

std::string Telnet_Parser::Start() {
  std::string offers;
  for (std::uint8_t option : {Echo, Suppress_Go_Ahead, Binary}) {
    ours_[option] = Side::Offered;
    append(offers, Will, option);
  }
  return offers;
}

void Telnet_Parser::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  switch (verb) {
    case Do:
      if (!we_support(option)) {
        if (!refused_ours_[option]) answer(replies, Wont, option);
        refused_ours_[option] = true;
      } else if (ours_[option] == Side::No) {
        ours_[option] = Side::Yes;
        answer(replies, Will, option);
      } else {
        ours_[option] = Side::Yes;  // the answer to our offer, or a repeat
      }
      break;
    case Dont:
      if (ours_[option] == Side::Yes) answer(replies, Wont, option);
      ours_[option] = Side::No;  // a refused offer is simply dropped
      break;
    case Will:
      if (!client_may(option)) {
        if (!refused_theirs_[option]) answer(replies, Dont, option);
        refused_theirs_[option] = true;
      } else if (theirs_[option] == Side::No) {
        theirs_[option] = Side::Yes;
        answer(replies, Do, option);
      }
      break;
    case Wont:
      if (theirs_[option] == Side::Yes) answer(replies, Dont, option);
      theirs_[option] = Side::No;
      break;
    default:
      break;
  }
}

void Telnet_Parser::Feed(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::Data:
        if (byte == Iac)
          state_ = State::Iac;
        else
          data += c;
        break;
      case State::Iac:
        if (byte == Iac) {
          data += c;
          state_ = State::Data;
        } else if (byte >= Will && byte <= Dont) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == Sb) {
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, go-ahead, break and the like: nothing for a door
        }
        break;
      case State::Option:
        negotiate(verb_, byte, replies);
        state_ = State::Data;
        break;
      case State::Sub:
        // The client's reports (window size, terminal type) are not used; only the end matters.
        if (byte == Iac) state_ = State::Sub_Iac;
        break;
      case State::Sub_Iac:
        if (byte == Se) {
          state_ = State::Data;
        } else if (byte == Iac) {
          state_ = State::Sub;  // a doubled 0xFF inside the report
        } else {
          // A client that forgot IAC SE: the report ends here and this is a command of its own.
          state_ = State::Iac;
          Feed(std::string_view(&c, 1), data, replies);
        }
        break;
    }
  }
}

std::string Telnet_Parser::Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    out += c;
    if (static_cast<std::uint8_t>(c) == Iac) out += c;
  }
  return out;
}

}  // namespace murk
