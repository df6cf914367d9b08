/*
 * Converts numbers, dates and times to text, reads numbers back, pads and cuts strings, adjusts
 * path endings, and works out capped changes and rounded fractions. Nothing is kept between calls,
 * so the functions can be called in any order. Text_To_Int and Bounded_Change widen their 32-bit
 * values to 64 bits and narrow only on return, so their range checks compare true results rather
 * than wrapped ones.
 */
#include "text/numbers.hpp"

#include <limits>

#include "platform/files.hpp"

namespace murk {

std::string Short(std::string text) {
  if (text.size() > Short_String_Length) text.resize(Short_String_Length);
  return text;
}

std::int32_t Text_To_Int(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Reading stops at the first character that cannot belong to the number, including a digit
  // that would take it beyond 32 bits.
  std::int64_t value = 0;
  // The negative side reaches one further, so "-2147483648" is read whole. For "2147483648" the
  // last digit would pass the limit, and the result is 214748364.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    std::int64_t next = value * 10 + (text[i] - '0');
    if (next > limit) break;
    value = next;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string Format_Commas(std::int32_t value) {
  std::string digits = std::to_string(value);
  // The sign is set apart so that it does not count as a digit when the groups are formed.
  std::size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  std::string result = digits.substr(0, first);
  std::size_t count = digits.size() - first;
  for (std::size_t i = 0; i < count; ++i) {
    // Counts the digits still to come: for 1234567 a comma goes in before i = 1 (six left) and i =
    // 4 (three left). The i > 0 test keeps 123456 from starting with a comma.
    if (i > 0 && (count - i) % 3 == 0) result += ',';
    result += digits[first + i];
  }
  return result;
}

std::int32_t Bounded_Change(std::int32_t current, std::int32_t amount, std::int32_t limit,
                            std::int32_t floor, int mode) {
  const std::int64_t now = current;
  std::int64_t result = amount;
  if (mode == Take_Away) {
    std::int64_t magnitude = amount < 0 ? -std::int64_t{amount} : amount;
    if (now - magnitude < floor) result = floor;
    if (now == floor) result = 0;
  } else if (mode == Add_Capped) {
    if (now == limit) result = 0;
    // A value already above the limit gets a negative change whatever the amount: 110 with limit
    // 100 gives -10.
    if (now > limit) result = std::int64_t{limit} - now;
    // Worked out in 64 bits, a sum past the limit is the only overflow there is; a stat that is
    // already below zero (a charm penalty, say) is raised by the amount, not to the limit.
    if (now + result > limit) result = std::int64_t{limit} - now;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}

std::string Upper_Copy(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string Right_Justify(std::string_view text, std::size_t width, char fill) {
  // This return also protects the subtraction below, which is unsigned and would wrap for a text
  // longer than the width.
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), fill) + std::string(text);
}

std::string Left_Justify(std::string_view text, std::size_t width, char fill) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(text) + std::string(width - text.size(), fill);
}

std::string Time_Text(const Date_Time& now) {
  int hour = now.hour;
  std::string suffix = " am";
  if (hour > 12) {
    hour -= 12;
    suffix = " pm";
  }
  auto two = [](int n) { return Right_Justify(std::to_string(n), 2, '0'); };
  return Right_Justify(std::to_string(hour), 2, ' ') + ":" + two(now.minute) + ":" +
         two(now.second) + suffix;
}

std::string Date_Text(const Date_Time& now) {
  static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  // Weekdays count from 0 for Sunday and months from 1, so January (1) becomes index 0 and
  // December (12) index 11. The remainders keep non-negative values inside the tables.
  return std::string(days[now.weekday % 7]) + " " + months[(now.month + 11) % 12] + " " +
         std::to_string(now.day) + ", " + std::to_string(now.year);
}

std::string Add_Backslash(std::string path) {
  if (path.empty()) return path;
  char last = path.back();
  if (last == '\0' || last == '/' || last == ':' || last == '\\') return path;
  path += Path_Separator;
  return path;
}

std::string Drop_Backslash(std::string path) {
  // At most one separator goes: "a//" becomes "a/", and a lone "/" becomes empty.
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

std::int64_t Cut_Fraction(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // Multiplying first keeps the fraction until the single division: 7 x 15 / 100 is 105 / 100,
  // giving 1, and -7 gives -1. The product itself must fit 64 bits.
  return value * numerator / denominator;  // C++ division already truncates toward zero
}

std::int64_t Round_Half_Even(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  std::int64_t product = value * numerator;
  std::int64_t quotient = product / denominator;
  std::int64_t remainder = product % denominator;
  std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  // The sign comes from the product because the quotient may be 0: -3 / 4 has quotient 0 and
  // remainder -3, and must step to -1.
  int direction = product < 0 ? -1 : 1;
  // Twice the remainder is compared with the denominator to find halves without fractions. 5 / 2
  // is a tie on the even 2 and stays, while 7 / 2 is a tie on the odd 3 and becomes 4.
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) quotient += direction;
  return quotient;
}

}  // namespace murk
