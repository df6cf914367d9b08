#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.hpp"

// Numbers and short texts as the module writes and reads them.
namespace murk {

inline constexpr std::int32_t Max_Gold = 2000000000;
// Texts are short strings: at most this many characters, anything longer is cut.
inline constexpr std::size_t Short_String_Length = 255;

std::string Short(std::string text);

// Bounded_Change modes.
inline constexpr int Take_Away = 1;
inline constexpr int Add_Capped = 2;

// The longest leading signed decimal number of the text that fits 32 bits; 0 when there is none.
std::int32_t Text_To_Int(std::string_view text);
std::string Format_Commas(std::int32_t value);
// The change a caller then applies to `current`: mode 1 takes away, never below `floor`; mode 2
// adds, never above `limit`.
std::int32_t Bounded_Change(std::int32_t current, std::int32_t amount, std::int32_t limit,
                            std::int32_t floor, int mode);

std::string Upper_Copy(std::string_view text);
// Exactly `width` characters: the text at the right (left) end, filled with `fill`; a longer text
// is cut to its first `width` characters.
std::string Right_Justify(std::string_view text, std::size_t width, char fill);
std::string Left_Justify(std::string_view text, std::size_t width, char fill = ' ');

// " 9:05:03 am" style, and "Sunday January 5, 2003" style.
std::string Time_Text(const Date_Time& now);
std::string Date_Text(const Date_Time& now);

// Appends the path separator unless the path is empty or already ends in one (or in ':').
std::string Add_Backslash(std::string path);
std::string Drop_Backslash(std::string path);

// value x numerator / denominator by the two rounding rules the module uses, worked out exactly
// (a rate such as 0.15 is passed as 15 / 100): the fraction cut off toward zero, or rounded to the
// nearest whole number with halves to the even neighbour. `denominator` must be positive.
std::int64_t Cut_Fraction(std::int64_t value, std::int64_t numerator, std::int64_t denominator);
std::int64_t Round_Half_Even(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

}  // namespace murk
