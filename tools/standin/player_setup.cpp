/*
 * Converts between readable `key = value` text and fixed-layout game records. Reading starts each
 * player from a default record, then looks up each key in a field table and writes the value
 * straight into the record's bytes. Printing walks the same kind of table the other way, so both
 * directions depend on the same offsets, sizes and kinds. The helpers throw Setup_Error without a
 * position, and the parser adds the source name and line number.
 */
#include "standin/player_setup.hpp"

#include <algorithm>
#include <charconv>

#include "common/lord_files.hpp"
#include "text/numbers.hpp"

namespace murk::standin {
namespace {

// The result is a view into the caller's text, so that text must outlive it. A CR is dropped only
// at the end, which lets CRLF files work although the parser splits on '\n' alone.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::int64_t parse_number(std::string_view text, std::int64_t low, std::int64_t high) {
  std::string_view digits = text;
  // std::from_chars accepts a leading '-' but not a '+', so the plus is removed first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check makes the whole text count: "12x" stops at the 'x' and is refused rather than
  // read as 12.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw Setup_Error("'" + std::string(text) + "' is not a whole number");
  if (value < low || value > high)
    throw Setup_Error(std::string(text) + " is out of range " + std::to_string(low) + ".." +
                      std::to_string(high));
  return value;
}

// The typed load decides the sign before widening: a one-byte field holding 0xFF gives -1 for kind
// 'i' and 255 otherwise. Sizes other than 1 and 2 are read as four bytes.
std::int64_t load_number(std::span<const std::uint8_t> bytes, const Field_Info& field) {
  const std::uint8_t* p = bytes.data() + field.offset;
  bool is_signed = field.kind == 'i';
  switch (field.size) {
    case 1:
      return is_signed ? std::int64_t{Load_Little_Endian<std::int8_t>(p)}
                       : std::int64_t{Load_Little_Endian<std::uint8_t>(p)};
    case 2:
      return is_signed ? std::int64_t{Load_Little_Endian<std::int16_t>(p)}
                       : std::int64_t{Load_Little_Endian<std::uint16_t>(p)};
    default:
      return is_signed ? std::int64_t{Load_Little_Endian<std::int32_t>(p)}
                       : std::int64_t{Load_Little_Endian<std::uint32_t>(p)};
  }
}

// Quotes keep whatever the reading would trim from the ends (blanks, tabs, a last CR).
std::string quoted_if_needed(const std::string& text) {
  // A leading quote also forces quoting, because the parser strips one outer pair: `"a"` is
  // printed as `""a""` and reads back as `"a"`.
  bool needs = text.empty() || trim(text) != text || text.front() == '"';
  return needs ? "\"" + text + "\"" : text;
}

}  // namespace

// `index` counts from zero, so index 0 is named "Player 1".
Lord_Player Default_Player(int index) {
  Lord_Player player;
  player.set_Name("Player " + std::to_string(index + 1));
  player.set_Real_Name("Real Person " + std::to_string(index + 1));
  player.Hit_Points() = 20;
  player.Hit_Max() = 20;
  player.Weapon_Num() = 1;
  player.set_Weapon_Name("Stick");
  player.Armour_Num() = 1;
  player.set_Armour_Name("Coat");
  player.Forest_Fights() = 15;
  player.Player_Fights() = 3;
  player.Gold() = 200;
  player.Defense() = 1;
  player.Strength() = 10;
  player.Charm() = 1;
  player.Level() = 1;
  player.Experience() = 1;
  player.Class() = 1;
  player.Skill_Death_Knight() = 1;
  player.Uses_Death_Knight() = 1;
  player.Married_To() = -1;
  return player;
}

// Matching ignores case and the first match wins. The pointer refers into the caller's table, and
// is null when no name matches.
const Field_Info* Find_Field(std::span<const Field_Info> fields, std::string_view name) {
  for (const Field_Info& field : fields)
    if (Upper_Copy(field.name) == Upper_Copy(name)) return &field;
  return nullptr;
}

std::string Field_Text(std::span<const std::uint8_t> bytes, const Field_Info& field) {
  if (field.kind == 's') {
    // The first byte of a string field is its length. Capping it at size - 1 keeps a bad length
    // from reading into the next field: with size 21, a length byte of 200 yields 20 characters.
    std::size_t length = std::min<std::size_t>(bytes[field.offset], field.size - 1);
    return std::string(reinterpret_cast<const char*>(bytes.data() + field.offset + 1), length);
  }
  if (field.kind == 'f') return bytes[field.offset] != 0 ? "1" : "0";
  return std::to_string(load_number(bytes, field));
}

void Set_Field(std::span<std::uint8_t> bytes, const Field_Info& field, std::string_view text) {
  std::uint8_t* p = bytes.data() + field.offset;
  if (field.kind == 's') {
    std::size_t capacity = field.size - 1;
    // Checked before anything is written, so a refused text leaves the record unchanged.
    if (text.size() > capacity)
      throw Setup_Error(std::string(field.name) + " holds at most " + std::to_string(capacity) +
                        " characters");
    // Bytes beyond the new text keep their old contents; the length byte alone marks where the
    // string ends.
    p[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), p + 1);
    return;
  }
  if (field.kind == 'f') {
    p[0] = static_cast<std::uint8_t>(parse_number(text, 0, 1));
    return;
  }
  int bits = static_cast<int>(field.size) * 8;
  bool is_signed = field.kind == 'i';
  // Two signed bytes allow -32768..32767, two unsigned ones 0..65535. The shifts are done in 64
  // bits because a four-byte field needs 1 << 32.
  std::int64_t low = is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
  std::int64_t high =
      is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
  std::int64_t value = parse_number(text, low, high);
  // Writes the low byte first, as load_number expects. Negative values become two's complement: -2
  // in two bytes is FE FF.
  for (std::size_t i = 0; i < field.size; ++i)
    p[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

Lord_Setup Parse_Lord_Setup(std::string_view text, const std::string& source) {
  Lord_Setup setup;
  enum class Block { None, Player, Marriage } block = Block::None;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    auto fail = [&](const std::string& why) {
      return Setup_Error(source + ":" + std::to_string(line_number) + ": " + why);
    };

    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      std::string header = Upper_Copy(line);
      if (header == "[PLAYER]") {
        // The size before the push is the new player's zero-based index.
        setup.players.push_back(Default_Player(static_cast<int>(setup.players.size())));
        block = Block::Player;
      } else if (header == "[MARRIAGE]") {
        block = Block::Marriage;
      } else {
        throw fail("unknown block " + std::string(line) + " (expected [player] or [marriage])");
      }
      continue;
    }
    // Only the first '=' separates, so `Name = a=b` gives the value "a=b".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw fail("expected `key = value`");
    std::string key(trim(line.substr(0, equals)));
    std::string_view value = trim(line.substr(equals + 1));
    // Runs after trimming, so blanks inside the quotes survive. A lone quote is too short to be a
    // pair and stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);

    try {
      if (block == Block::None) throw Setup_Error("`" + key + "` comes before any [player] block");
      if (block == Block::Marriage) {
        int spouse = static_cast<int>(parse_number(value, -1, Max_Lord_Players));
        if (Upper_Copy(key) == "VIOLET")
          setup.violet_spouse = spouse;
        else if (Upper_Copy(key) == "SETH_ABLE")
          setup.seth_spouse = spouse;
        else
          throw Setup_Error("unknown key `" + key + "` in [marriage] (Violet or Seth_Able)");
        continue;
      }
      // back() is valid here because the block becomes Player only after a player has been pushed.
      auto bytes = setup.players.back().Bytes();
      if (Upper_Copy(key).starts_with("BYTE[") && key.back() == ']') {
        // For "byte[74]" the size is 8, so two characters from position 5 give "74". The prefix
        // and the closing bracket guarantee at least 6 characters, so the subtraction cannot wrap.
        auto offset = parse_number(std::string_view(key).substr(5, key.size() - 6), 0,
                                   Lord_Player::Record_Size - 1);
        bytes[static_cast<std::size_t>(offset)] =
            static_cast<std::uint8_t>(parse_number(value, 0, 255));
        continue;
      }
      const Field_Info* field = Find_Field(Lord_Player::Fields, key);
      if (!field) throw Setup_Error("unknown field `" + key + "`");
      Set_Field(bytes, *field, value);
    } catch (const Setup_Error& error) {
      throw fail(error.what());
    }
  }
  return setup;
}

std::string Describe_Record(std::span<const std::uint8_t> bytes, std::span<const Field_Info> fields,
                            const std::vector<std::string>& names) {
  std::string text;
  auto describe = [&](const Field_Info& field) {
    std::string value = Field_Text(bytes, field);
    text += std::string(field.name) + " = " + (field.kind == 's' ? quoted_if_needed(value) : value);
    text += '\n';
  };
  if (names.empty()) {
    for (const Field_Info& field : fields)
      describe(field);
    return text;
  }
  // Lines follow the order of `names`, and a repeated name is printed again.
  for (const std::string& name : names) {
    const Field_Info* field = Find_Field(fields, name);
    if (!field) throw Setup_Error("unknown field `" + name + "`");
    describe(*field);
  }
  return text;
}

}  // namespace murk::standin
