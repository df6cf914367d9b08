#include "core/session.hpp"

#include "text/numbers.hpp"

namespace murk {

bool Session::Author_Sysop() const {
  return Upper_Copy(config.Sysop_Name) == Upper_Copy(settings.author_name);
}

void Session::Set_Class_Word() {
  switch (lord.Class()) {
    case 1:
      Class_Word = "warrior";
      break;
    case 2:
      Class_Word = "magician";
      break;
    case 3:
      Class_Word = "thief";
      break;
    default:
      break;
  }
}

}  // namespace murk
