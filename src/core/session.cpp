#include "core/session.hpp"

#include "text/numbers.hpp"

namespace murk {

bool Session::Author_Sysop() const {
  return Upper_Copy(config.Sysop_Name) == Upper_Copy(settings.author_name);
}

}  // namespace murk
