#include "platform/process.hpp"

#include <filesystem>

#include "platform/windows/windows_support.hpp"

namespace murk {

namespace fs = std::filesystem;

std::string Program_Directory(const std::string& argv0) {
  // A program started by its bare name was found by Windows (its own directory, the current one,
  // PATH); the running executable's own name says where.
  std::string program = argv0;
  if (program.find_first_of("\\/:") == std::string::npos) {
    char own[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameA(nullptr, own, MAX_PATH);
    if (length > 0 && length < MAX_PATH) program.assign(own, length);
  }
  fs::path directory = fs::path(program).parent_path();
  if (directory.empty() || directory.is_relative()) directory = fs::absolute(directory);
  std::string text = directory.lexically_normal().string();
  if (text.empty() || (text.back() != '\\' && text.back() != '/')) text += '\\';
  return text;
}

std::string Shipped_Files_Directory(const std::string&) {
  // A Windows installation is one directory: MURKHOL3.ANS ships beside MURKHOL3.EXE.
  return "";
}

void Write_Standard_Error(std::string_view text) noexcept {
  const HANDLE error = windows::Standard_Handle(Standard_Error);
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD size = text.size() > 65536 ? 65536 : static_cast<DWORD>(text.size());
    if (!::WriteFile(error, text.data(), size, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

bool Locale_Is_Utf8() {
  // The console is given code page 437 for the door's bytes (see Raw_Terminal_Mode).
  return false;
}

}  // namespace murk
