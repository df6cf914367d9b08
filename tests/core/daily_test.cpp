#include "core/daily.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace murk {
namespace {

struct Record {
  const char* real_name;
  int player_num;
  bool deleted = false;
};

std::vector<Player_Record> Database(const std::vector<Record>& records) {
  std::vector<Player_Record> database;
  for (const Record& record : records) {
    Player_Record& made = database.emplace_back();
    made.set_Real_Name(record.real_name);
    made.set_Lord_Name(record.deleted ? "* DELETED *" : "Someone");
    made.Player_Num() = static_cast<std::uint8_t>(record.player_num);
  }
  return database;
}

// The player is John Smith, LORD player 4.
TEST(Record_Lookup, A_Record_Is_The_Players_By_Their_Name_Or_A_Shorter_Form_On_Their_Account) {
  const struct {
    const char* what;
    std::vector<Record> records;
    std::optional<std::size_t> owned;
  } cases[] = {
      {"the same name", {{"Ann Other", 1}, {"John Smith", 4}}, 1},
      {"the name in other letter case", {{"JOHN SMITH", 9}}, 0},
      {"the first of two", {{"John Smith", 4}, {"John Smith", 4}}, 0},
      {"a first name alone on the account", {{"John", 4}}, 0},
      {"a first name alone on another account", {{"John", 5}}, std::nullopt},
      {"a deleted record under a first name", {{"John", 4, true}}, std::nullopt},
      {"the whole name beats an earlier shorter form", {{"John", 4}, {"john smith", 2}}, 1},
      {"a longer name that holds the player's", {{"John Smithson", 4}}, std::nullopt},
      {"an empty name", {{"", 4}}, std::nullopt},
      {"nobody", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Owned_Record_Index(Database(c.records), "John Smith", 4), c.owned);
  }
}

}  // namespace
}  // namespace murk
