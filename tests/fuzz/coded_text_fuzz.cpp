// Coded text as players, sysops and other modules' files bring it (names, gossip, news, the
// configuration): any bytes. Expanding keeps to the short-string length, the visible text is the
// same whether it is stripped or written out, and a door printing it keeps its screen's cursor on
// the 80 x 25 screen and sends the caller exactly what its screen model shows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "text/coded_text.hpp"
#include "text/door.hpp"
#include "text/numbers.hpp"
#include "text/screen_model.hpp"

namespace {

// A terminal that keeps only the plain text written to it.
class Text_Only final : public murk::Terminal {
 public:
  void Write(std::string_view text) override { written += text; }
  void Foreground(int) override {}
  void Background(int) override {}
  int Current_Foreground() const override { return 7; }
  int Current_Background() const override { return 0; }
  void Go_To(int, int) override {}
  int Column() const override { return 1; }
  int Row() const override { return 1; }
  void Clear_Screen() override {}
  void Clear_To_End_Of_Line() override {}
  char Read_Key() override { return murk::Key_Enter; }
  bool Key_Waiting() override { return false; }
  void Door_Delay(int) override {}
  void Redraw_Status_Line() override {}

  std::string written;
};

FUZZ_NO_COVERAGE bool valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

// Prints the text every way the screens do, checking the screen after each.
void print_everywhere(murk::Door& door, std::string_view text) {
  murk::Door_Print(door, text);
  murk::fuzz::Check_Screen(door.Screen());
  murk::Door_Print_Line(door, text);
  murk::fuzz::Check_Screen(door.Screen());
  murk::Door_Print_Centred(door, text);
  murk::fuzz::Check_Screen(door.Screen());
  murk::Door_Title(door, text);
  murk::fuzz::Check_Screen(door.Screen());
  door.Write_Line(text);
  murk::fuzz::Check_Screen(door.Screen());
  door.Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = murk::fuzz::As_Text(data, size);

  const std::string expanded = murk::Expand_Backticks(text);
  FUZZ_CHECK(expanded.size() <= murk::Short_String_Length);
  FUZZ_CHECK(expanded.find('`') == std::string::npos);

  const std::string visible = murk::Strip_Codes(text);
  FUZZ_CHECK(visible.size() <= expanded.size());
  FUZZ_CHECK(visible.find('~') == std::string::npos && visible.find('`') == std::string::npos);
  FUZZ_CHECK(murk::Strip_Codes(visible) == visible);

  Text_Only plain;
  const std::string left = murk::Write_Coded_Text(plain, text);
  FUZZ_CHECK(plain.written + left == visible);
  FUZZ_CHECK(left.empty() || left == expanded);

  std::string sent;
  {
    murk::Door door(std::make_unique<murk::fuzz::Patient_Caller>(&sent),
                    murk::Door_Options{.limits = false, .delay_scale = 0});
    print_everywhere(door, text);
    murk::Screen_Model caller;
    caller.Feed(sent);
    FUZZ_CHECK(caller.Text() == door.Screen().Text());
    FUZZ_CHECK(caller.Column() == door.Screen().Column() && caller.Row() == door.Screen().Row());
    FUZZ_CHECK(caller.Foreground() == door.Screen().Foreground() &&
               caller.Background() == door.Screen().Background());
  }

  std::string sent_utf8;
  {
    murk::Door door(std::make_unique<murk::fuzz::Patient_Caller>(&sent_utf8),
                    murk::Door_Options{.utf8 = true, .limits = false, .delay_scale = 0});
    print_everywhere(door, text);
  }
  FUZZ_CHECK(valid_utf8(sent_utf8));
  return 0;
}
