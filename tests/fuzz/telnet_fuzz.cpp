// What a caller's client sends over a telnet socket: any bytes, in pieces of any size. The telnet
// parser takes its commands out the same way however the bytes were split, its answers are whole
// commands and stay few, and doubled 0xFF comes through as data; the key decoder makes the same
// keys however its bytes were split; and the door reading lines from all of it keeps to what it
// promises (lengths, printable characters, the screen).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "text/coded_text.hpp"
#include "text/door.hpp"
#include "text/key_decoder.hpp"
#include "text/program_end.hpp"
#include "text/telnet.hpp"

namespace {

using murk::Telnet_Parser;

struct Telnet_Result {
  std::string data;
  std::string replies;
  std::string ours_on;
  std::string theirs_on;
};

Telnet_Result run_telnet(const std::deque<std::string>& chunks) {
  Telnet_Parser parser;
  Telnet_Result result;
  result.replies = parser.Start();
  for (const std::string& chunk : chunks)
    parser.Feed(chunk, result.data, result.replies);
  for (int option = 0; option < 256; ++option) {
    result.ours_on += parser.Ours_On(static_cast<std::uint8_t>(option)) ? '1' : '0';
    result.theirs_on += parser.Theirs_On(static_cast<std::uint8_t>(option)) ? '1' : '0';
  }
  return result;
}

// Whole IAC verb option commands, a bounded number for each option, and only the options the door
// speaks agreed to.
FUZZ_NO_COVERAGE void check_replies(const Telnet_Result& result) {
  const std::string& replies = result.replies;
  FUZZ_CHECK(replies.size() % 3 == 0);
  int per_option[2][256] = {};
  for (std::size_t i = 0; i < replies.size(); i += 3) {
    const auto iac = static_cast<std::uint8_t>(replies[i]);
    const auto verb = static_cast<std::uint8_t>(replies[i + 1]);
    const auto option = static_cast<std::uint8_t>(replies[i + 2]);
    FUZZ_CHECK(iac == Telnet_Parser::Iac);
    FUZZ_CHECK(verb >= Telnet_Parser::Will && verb <= Telnet_Parser::Dont);
    const bool about_ours = verb == Telnet_Parser::Will || verb == Telnet_Parser::Wont;
    if (verb == Telnet_Parser::Will)
      FUZZ_CHECK(option == Telnet_Parser::Echo || option == Telnet_Parser::Suppress_Go_Ahead ||
                 option == Telnet_Parser::Binary);
    if (verb == Telnet_Parser::Do)
      FUZZ_CHECK(option == Telnet_Parser::Suppress_Go_Ahead || option == Telnet_Parser::Binary);
    FUZZ_CHECK(++per_option[about_ours ? 0 : 1][option] <= 16);
  }
  for (int option = 0; option < 256; ++option) {
    if (result.ours_on[option] == '1')
      FUZZ_CHECK(option == Telnet_Parser::Echo || option == Telnet_Parser::Suppress_Go_Ahead ||
                 option == Telnet_Parser::Binary);
    if (result.theirs_on[option] == '1')
      FUZZ_CHECK(option == Telnet_Parser::Suppress_Go_Ahead || option == Telnet_Parser::Binary);
  }
}

struct Keys_Result {
  std::deque<char> keys;
  bool holding_escape = false;
};

Keys_Result run_keys(const std::deque<std::string>& chunks) {
  murk::Key_Decoder decoder;
  Keys_Result result;
  for (const std::string& chunk : chunks)
    decoder.Feed(chunk, result.keys);
  result.holding_escape = decoder.Holding_Escape();
  return result;
}

bool operator==(const Keys_Result& a, const Keys_Result& b) {
  return a.keys == b.keys && a.holding_escape == b.holding_escape;
}

// The key decoder on its own: line ends, NUL and DEL never come out as keys of their own.
void check_keys(std::string_view bytes, std::uint32_t seed) {
  const Keys_Result whole = run_keys({std::string(bytes)});
  std::deque<std::string> singles;
  for (char c : bytes)
    singles.emplace_back(1, c);
  FUZZ_CHECK(run_keys(singles) == whole);
  FUZZ_CHECK(run_keys(murk::fuzz::Split_Into_Chunks(bytes, seed)) == whole);
  FUZZ_CHECK(whole.keys.size() <= bytes.size());
  for (char key : whole.keys)
    FUZZ_CHECK(key != '\n' && key != '\0' && key != '\x7f');

  murk::Key_Decoder decoder;
  std::deque<char> keys;
  decoder.Feed(bytes, keys);
  decoder.Release_Escape(keys);
  FUZZ_CHECK(!decoder.Holding_Escape());
  FUZZ_CHECK(keys.size() == whole.keys.size() + (whole.holding_escape ? 1 : 0));
}

// A door reading lines from these bytes until the caller hangs up.
void check_door(const std::deque<std::string>& chunks) {
  std::string sent;
  murk::Door door(std::make_unique<murk::fuzz::Chunked_Caller>(chunks, &sent),
                  murk::Door_Options{.local = false, .limits = false, .delay_scale = 0});
  try {
    for (int round = 0;; ++round) {
      const int max = 1 + round % 40;
      const std::string line = door.Read_Line(max);
      FUZZ_CHECK(static_cast<int>(line.size()) <= max);
      for (char c : line)
        FUZZ_CHECK(c >= 32 && c <= 126);
      murk::fuzz::Check_Screen(door.Screen());
      if (door.Carrier_Lost()) break;

      std::string field = "default";
      murk::Door_Input_Line(door, field, max, round % 2 == 0);
      FUZZ_CHECK(static_cast<int>(field.size()) <= std::max(max, 7));
      for (char c : field)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != '\x7f');
      murk::fuzz::Check_Screen(door.Screen());
      if (door.Carrier_Lost()) break;
    }
  } catch (const murk::Program_End&) {
  }
  FUZZ_CHECK(door.Carrier_Lost());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = murk::fuzz::As_Text(data, size);
  const std::uint32_t seed = size > 0 ? data[0] : 0;

  const Telnet_Result whole = run_telnet({std::string(bytes)});
  std::deque<std::string> singles;
  for (char c : bytes)
    singles.emplace_back(1, c);
  const Telnet_Result one_by_one = run_telnet(singles);
  const std::deque<std::string> chunks = murk::fuzz::Split_Into_Chunks(bytes, seed);
  const Telnet_Result chunked = run_telnet(chunks);
  for (const Telnet_Result* other : {&one_by_one, &chunked}) {
    FUZZ_CHECK(other->data == whole.data);
    FUZZ_CHECK(other->replies == whole.replies);
    FUZZ_CHECK(other->ours_on == whole.ours_on && other->theirs_on == whole.theirs_on);
  }
  FUZZ_CHECK(whole.data.size() <= bytes.size());
  check_replies(whole);

  // Data doubled on the way out comes back as itself, with nothing to answer.
  {
    Telnet_Parser parser;
    std::string data_back, replies;
    parser.Feed(Telnet_Parser::Escape(bytes), data_back, replies);
    FUZZ_CHECK(data_back == bytes && replies.empty());
  }

  check_keys(bytes, seed);
  check_keys(whole.data, seed);

  // The socket transport's order: telnet out first, then the door's keys.
  std::deque<std::string> data_chunks;
  {
    Telnet_Parser parser;
    std::string replies;
    for (const std::string& chunk : chunks) {
      std::string data_part;
      parser.Feed(chunk, data_part, replies);
      if (!data_part.empty()) data_chunks.push_back(std::move(data_part));
    }
  }
  check_door(data_chunks);
  return 0;
}
