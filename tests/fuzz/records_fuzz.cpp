// The two fixed-layout records as any file may hold them: the module's MURKPLAY.DAT record and
// LORD's PLAYER.DAT record. Every accessor reads its bytes (strings clamped to their field,
// integers little-endian), writing a value back changes nothing else, arithmetic wraps at the
// field's width, the daily clear touches only the daily fields, and the files read back record for
// record.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/lord_files.hpp"
#include "common/lord_player.hpp"
#include "common/player_db.hpp"
#include "common/player_record.hpp"
#include "fuzz_support.hpp"
#include "platform/files.hpp"

namespace {

using murk::Lord_Player;
using murk::Player_Record;

// The records keep their integers little-endian on disk, so on a big-endian host memcpy would
// yield byte-swapped values and the number checks would fail for correct accessors. The build
// stops there instead.
static_assert(std::endian::native == std::endian::little,
              "the checks read the records' integers with memcpy");

// Up to four signed 64-bit amounts from the bytes after the two records.
std::vector<std::int64_t> amounts_from(std::span<const std::uint8_t> rest) {
  // Whole groups of eight bytes are taken from the front. With 20 bytes left there are two amounts
  // and the last four bytes go unused.
  std::vector<std::int64_t> amounts;
  while (rest.size() >= sizeof(std::int64_t) && amounts.size() < 4) {
    std::int64_t amount;
    // memcpy is used because the input has no promised alignment for a 64-bit read.
    std::memcpy(&amount, rest.data(), sizeof amount);
    amounts.push_back(amount);
    rest = rest.subspan(sizeof amount);
  }
  // The result is never empty: the arithmetic checks loop over it, and check_files takes its
  // front() without asking.
  if (amounts.empty()) amounts.push_back(1);
  return amounts;
}

// The field table lies inside the record, in offset order, without overlaps.
template <typename Record>
void check_table() {
  // `end` is the first offset past the field before. A field may start later than that, so gaps
  // such as byte 79 of the module's record are allowed; starting earlier means an overlap or a
  // wrong order.
  std::size_t end = 0;
  for (const murk::Field_Info& field : Record::Fields) {
    FUZZ_CHECK(field.offset >= end);
    end = field.offset + field.size;
    FUZZ_CHECK(end <= Record::Record_Size);
  }
}

// The expected result of adding to a field of type T, computed apart from the accessors. The sum
// is done in unsigned 64-bit arithmetic, where overflow is defined, then cut to the field's width.
// A signed 16-bit 32767 plus 1 gives -32768. To subtract, callers pass zero minus the amount.
template <typename T>
T wrapped(T value, std::uint64_t change) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(static_cast<std::uint64_t>(value) + change));
}

// Fills a record from the front of the data. Short data leaves the remaining bytes as the default
// constructor made them, and data past Record_Size is ignored, so any input size gives a usable
// record.
template <typename Record>
Record record_from(std::span<const std::uint8_t> data) {
  Record record;
  std::copy_n(data.begin(), std::min(data.size(), Record::Record_Size), record.Bytes().begin());
  return record;
}

// Per field of the table: reading, writing the value read back, an over-long string, arithmetic.
#define CHECK_STRING(offset, name, capacity)                                            \
  {                                                                                     \
    const std::string text = record.name();                                             \
    FUZZ_CHECK(text.size() == std::min<std::size_t>(bytes[offset], capacity));          \
    FUZZ_CHECK(std::memcmp(text.data(), &bytes[offset + 1], text.size()) == 0);         \
    rewritten.set_##name(text);                                                         \
    expected[offset] = static_cast<std::uint8_t>(text.size());                          \
    auto long_one = record;                                                             \
    long_one.set_##name(std::string(capacity + 40, 'x') + text);                        \
    FUZZ_CHECK(long_one.name() == std::string(capacity, 'x'));                          \
    auto changed = long_one.Bytes();                                                    \
    FUZZ_CHECK(std::equal(changed.begin(), changed.begin() + (offset), bytes.begin())); \
    FUZZ_CHECK(std::equal(changed.begin() + (offset) + (capacity) + 1, changed.end(),   \
                          bytes.begin() + (offset) + (capacity) + 1));                  \
  }
// Expands inside a function that has `record`, `bytes`, `rewritten` and `amounts` in scope. The
// const accessor gives the plain value, while the non-const one can be assigned to and added to.
// `expected` needs no update here, because writing a number back must reproduce the same bytes. An
// unsigned byte holding 250 plus 10 must read 4, with the bytes on both sides of the field
// untouched.
#define CHECK_NUMBER(offset, type, name)                                                  \
  {                                                                                       \
    type stored;                                                                          \
    std::memcpy(&stored, &bytes[offset], sizeof stored);                                  \
    FUZZ_CHECK(std::as_const(record).name() == stored);                                   \
    rewritten.name() = std::as_const(record).name();                                      \
    for (std::int64_t amount : amounts) {                                                 \
      auto sum = record;                                                                  \
      sum.name() += amount;                                                               \
      FUZZ_CHECK(std::as_const(sum).name() ==                                             \
                 wrapped(stored, static_cast<std::uint64_t>(amount)));                    \
      auto difference = record;                                                           \
      difference.name() -= amount;                                                        \
      FUZZ_CHECK(std::as_const(difference).name() ==                                      \
                 wrapped(stored, std::uint64_t{0} - static_cast<std::uint64_t>(amount))); \
      auto copy = sum.Bytes();                                                            \
      FUZZ_CHECK(std::equal(copy.begin(), copy.begin() + (offset), bytes.begin()));       \
      FUZZ_CHECK(std::equal(copy.begin() + (offset) + sizeof(type), copy.end(),           \
                            bytes.begin() + (offset) + sizeof(type)));                    \
    }                                                                                     \
  }
// Any nonzero byte reads as true, but a flag is written back as exactly 1. A stored 7 therefore
// becomes 1, which is why `expected` has to be changed here.
#define CHECK_FLAG(offset, name)                       \
  {                                                    \
    FUZZ_CHECK(record.name() == (bytes[offset] != 0)); \
    rewritten.set_##name(record.name());               \
    expected[offset] = record.name() ? 1 : 0;          \
  }

// The local names are part of the contract with the CHECK_ macros, which use them directly.
// `bytes` stays as the input was, `rewritten` gets each table field set to the value it read as,
// and `expected` follows the few bytes that such a rewrite may change.
FUZZ_NO_COVERAGE void check_player_record(const Player_Record& record,
                                          const std::vector<std::int64_t>& amounts) {
  const auto original = record.Bytes();
  std::vector<std::uint8_t> bytes(original.begin(), original.end());
  // Only string length bytes and flag bytes may come to differ from the input. A length byte of
  // 200 in a field of capacity 30 is expected to become 30, while leftover bytes behind a short
  // string must survive.
  std::vector<std::uint8_t> expected = bytes;
  Player_Record rewritten = record;
  // The table calls one of the three macros for each field. The comparison after it covers the
  // whole record, so bytes that belong to no field are checked as well.
  MURK_PLAYER_RECORD_FIELDS(CHECK_STRING, CHECK_NUMBER, CHECK_FLAG)
  FUZZ_CHECK(std::equal(expected.begin(), expected.end(), rewritten.Bytes().begin()));
  FUZZ_CHECK(rewritten.Is_Deleted() == record.Is_Deleted());

  // The daily rebuild: the day's counters, stats and flags go; who the player is, the spouse and
  // the sleeping flag stay.
  Player_Record cleared = record;
  // Clearing is done on a copy, so that each byte can be compared with the untouched `bytes`.
  cleared.Clear_Daily_Fields();
  const auto after = cleared.Bytes();
  for (std::size_t i = 0; i < Player_Record::Record_Size; ++i) {
    // Both ranges include their ends. Everything before 73, bytes 80 and 81 between the ranges,
    // and whatever follows 106 must keep their values; a change to the layout has to be carried
    // over here by hand.
    bool daily = (i >= 73 && i <= 79) || (i >= 82 && i <= 106);
    FUZZ_CHECK(after[i] == (daily ? 0 : bytes[i]));
  }
  FUZZ_CHECK(cleared.Is_Deleted() == record.Is_Deleted());
  FUZZ_CHECK(cleared.Real_Name() == record.Real_Name() &&
             cleared.Lord_Name() == record.Lord_Name());
  FUZZ_CHECK(cleared.Asleep_In_Inn() == record.Asleep_In_Inn());
  // Clearing a second time must change nothing, so a repeated daily rebuild does no harm to a
  // record.
  Player_Record twice = cleared;
  twice.Clear_Daily_Fields();
  FUZZ_CHECK(twice == cleared);

  // A one-byte counter stops at 0 and 255 instead of wrapping.
  for (std::int64_t amount : amounts) {
    // Only the low 32 bits of the amount are kept: 4294967297 becomes a step of 1.
    const int step = static_cast<int>(static_cast<std::int32_t>(amount));
    Player_Record counted = record;
    murk::Count_Up(counted.Visits_Today(), step);
    // The sum is taken in 64 bits, since 255 plus the largest int would overflow an int. A count
    // of 250 with step 10 must then stop at 255, and 5 with step -10 at 0.
    const std::int64_t sum = std::int64_t{record.Visits_Today()} + step;
    FUZZ_CHECK(std::as_const(counted).Visits_Today() == std::clamp<std::int64_t>(sum, 0, 255));
  }
}

// Runs the same macros over LORD's field table, so it needs the same local names as
// check_player_record.
FUZZ_NO_COVERAGE void check_lord_player(const Lord_Player& record,
                                        const std::vector<std::int64_t>& amounts) {
  const auto original = record.Bytes();
  std::vector<std::uint8_t> bytes(original.begin(), original.end());
  std::vector<std::uint8_t> expected = bytes;
  Lord_Player rewritten = record;
  MURK_LORD_PLAYER_FIELDS(CHECK_STRING, CHECK_NUMBER, CHECK_FLAG)
  FUZZ_CHECK(std::equal(expected.begin(), expected.end(), rewritten.Bytes().begin()));
}

// Compares a record with its slice of the input. The caller must pass an index below the number of
// whole records, or the comparison would read past the end of the data.
template <typename Record>
bool holds(const Record& record, std::span<const std::uint8_t> data, std::size_t index) {
  auto bytes = record.Bytes();
  return std::equal(bytes.begin(), bytes.end(), data.begin() + index * Record::Record_Size);
}

// The whole input as MURKPLAY.DAT and as PLAYER.DAT: whole records read back as they are, a cut
// last record is not one, and storing a player's record changes that record only.
void check_files(std::span<const std::uint8_t> data, const std::vector<std::int64_t>& amounts) {
  murk::fuzz::Scratch_Dir root;
  const std::string module_db = root.Path() + "MURKPLAY.DAT";
  const std::string lord_db = root.Path() + "PLAYER.DAT";
  const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
  murk::Replace_File(module_db, content);
  murk::Replace_File(lord_db, content);
  const murk::Lock_Context locks;

  // The division drops a cut tail: 250 bytes hold two records of 108 bytes, and the last 34 count
  // for nothing.
  const std::size_t module_count = data.size() / Player_Record::Record_Size;
  const std::vector<Player_Record> records = murk::Read_All_Records(locks, module_db);
  FUZZ_CHECK(records.size() == module_count);
  FUZZ_CHECK(murk::Record_Count(locks, module_db) == static_cast<int>(module_count));
  for (std::size_t i = 0; i < records.size(); ++i)
    FUZZ_CHECK(holds(records[i], data, i));
  // The index equal to the count is where a cut record would start. It must give no record, just
  // as -1 must.
  FUZZ_CHECK(!murk::Read_Record(locks, module_db, static_cast<int>(module_count)));
  FUZZ_CHECK(!murk::Read_Record(locks, module_db, -1));

  const std::size_t lord_count = data.size() / Lord_Player::Record_Size;
  FUZZ_CHECK(murk::Lord_Player_Count(locks, lord_db) == static_cast<int>(lord_count));
  for (std::size_t i = 0; i < lord_count; ++i) {
    std::optional<Lord_Player> player = murk::Read_Lord_Player(locks, lord_db, static_cast<int>(i));
    FUZZ_CHECK(player && holds(*player, data, i));
  }
  FUZZ_CHECK(!murk::Read_Lord_Player(locks, lord_db, static_cast<int>(lord_count)));

  // Without a record there is nobody to store, and the remainder below would divide by zero.
  if (records.empty()) return;
  // The amount is made unsigned so that the remainders below cannot be negative.
  const auto pick = static_cast<std::uint64_t>(amounts.front());
  const std::size_t mine_at = pick % records.size();
  // The remembered position runs from -1 to records.size(). With three records that is -1 to 3, so
  // the hint can be absent, right, wrong or one past the end. Higher bits are used so that it
  // varies apart from mine_at.
  const int remembered = static_cast<int>((pick >> 16) % (records.size() + 2)) - 1;
  Player_Record mine = records[mine_at];
  // Makes the record differ from the one on disk; otherwise a store that wrote nothing would look
  // like a success.
  mine.Gold_Today() += 1;
  const murk::Store_Result stored = murk::Store_Player_Record(locks, module_db, remembered, mine);
  const std::vector<Player_Record> now = murk::Read_All_Records(locks, module_db);
  using Where = murk::Store_Result::Where;
  FUZZ_CHECK(stored.where != Where::Missing);
  // A full file is an acceptable answer only at the record limit, and then nothing may have been
  // written.
  if (stored.where == Where::Full) {
    FUZZ_CHECK(records.size() >= murk::Max_Player_Records && now == records);
    return;
  }
  // An index equal to the old count is possible only for an appended record, which the size check
  // that follows confirms.
  FUZZ_CHECK(stored.index >= 0 && static_cast<std::size_t>(stored.index) <= records.size());
  FUZZ_CHECK(now.size() == records.size() + (stored.where == Where::Appended ? 1 : 0));
  FUZZ_CHECK(now[static_cast<std::size_t>(stored.index)] == mine);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<int>(i) != stored.index) FUZZ_CHECK(now[i] == records[i]);
  // The old contents are compared here: a store in place may overwrite only a record that already
  // belonged to the same player.
  if (stored.where != Where::Appended)
    FUZZ_CHECK(murk::Same_Player(records[static_cast<std::size_t>(stored.index)], mine));
  // When the hint failed and the player was searched for, the first match must win, so no earlier
  // record may be the same player.
  if (stored.where == Where::Found_Again)
    for (int i = 0; i < stored.index; ++i)
      FUZZ_CHECK(!murk::Same_Player(records[static_cast<std::size_t>(i)], mine));
  // Appending is right only if no stored record counts as the same player, not even the one that
  // `mine` was copied from.
  if (stored.where == Where::Appended)
    for (const Player_Record& other : records)
      FUZZ_CHECK(!murk::Same_Player(other, mine));
}

}  // namespace

// The input is used twice: in slices, as a module record, then a LORD record, then the amounts,
// and once more as a whole for both database files. The size tests come before each subspan
// because an offset past the end is undefined behaviour; a short input gives an empty span
// instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_table<Player_Record>();
  check_table<Lord_Player>();
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t both = Player_Record::Record_Size + Lord_Player::Record_Size;
  const std::vector<std::int64_t> amounts =
      amounts_from(size > both ? input.subspan(both) : std::span<const std::uint8_t>());
  check_player_record(record_from<Player_Record>(input), amounts);
  check_lord_player(record_from<Lord_Player>(size > Player_Record::Record_Size
                                                 ? input.subspan(Player_Record::Record_Size)
                                                 : std::span<const std::uint8_t>()),
                    amounts);
  check_files(input, amounts);
  return 0;
}
