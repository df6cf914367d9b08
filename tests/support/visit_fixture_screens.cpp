#include <stdexcept>
#include <string>

#include "support/visit_fixture.hpp"

// The caller's screens of a visit, rendered by the terminal emulator (libvterm), apart from the
// rest of the fixture so that a build without libvterm (the Windows one) can use the fixture.
namespace murk::test {

std::unique_ptr<Vterm_Screen> Visit_Fixture::Caller_Screen(std::size_t bytes) const {
  auto screen = std::make_unique<Vterm_Screen>();
  screen->Feed(std::string_view(Output()).substr(0, bytes));
  return screen;
}

std::unique_ptr<Vterm_Screen> Visit_Fixture::Screen_At_Wait(std::size_t index) const {
  if (index >= waits_.size())
    throw std::out_of_range("the door waited " + std::to_string(waits_.size()) +
                            " times; there is no wait " + std::to_string(index));
  return Caller_Screen(waits_[index].output);
}

std::unique_ptr<Vterm_Screen> Visit_Fixture::Screen_At_Wait_Showing(std::string_view text) const {
  for (const Wait_Mark& wait : waits_)
    if (wait.screen.find(text) != std::string::npos) return Caller_Screen(wait.output);
  return nullptr;
}

std::vector<Golden_Screen> Visit_Fixture::Screens_Seen() const {
  std::vector<std::size_t> key_waits;
  for (const Wait_Mark& wait : waits_)
    key_waits.push_back(wait.output);
  return test::Screens_Seen(Output(), key_waits);
}

}  // namespace murk::test
