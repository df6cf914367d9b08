#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/io_error.hpp"
#include "platform/temporary_names.hpp"
#include "platform/windows/windows_support.hpp"

// Windows' file system ignores letter case by itself, so a name is its own real spelling. Every
// file is opened sharing reading, writing and deletion with other processes, as DOS programs on a
// network share expect: LORD and other nodes keep using a file while it is replaced or appended
// to.
namespace murk {
namespace {

using windows::Last_Errno;

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = ascii_upper(c);
  return result;
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

HANDLE open_file(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileA(path.c_str(), access, Share_All, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// A handle open on something other than a file on a disk (a device Windows opens by name, such as
// NUL or COM1, a pipe, the console) is refused: it is never read nor written as a data file.
void require_disk_file(HANDLE handle, const std::string& path, const char* operation) {
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_DISK) return;
  throw Io_Error(operation, path, Not_A_Regular_File,
                 type == FILE_TYPE_PIPE ? "it is a pipe, not a regular file"
                                        : "it is a device, not a regular file");
}

// A name that is there and is no regular file is refused before anything is done with it.
void refuse_unless_regular(const std::string& path, const char* operation) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Io_Error(operation, path, EISDIR);
  Handle probe(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, Share_All, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe.valid()) require_disk_file(probe.get(), path, operation);
}

bool exists_exactly(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void write_all(HANDLE handle, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, data.data(), chunk, &written, nullptr))
      throw Io_Error("writing", path, Last_Errno());
    data.remove_prefix(written);
  }
}

// One read at `offset`; the bytes read (0 at the end of the file).
std::size_t read_at(HANDLE handle, void* into, std::size_t size, std::uint64_t offset,
                    const std::string& path) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(handle, into, chunk, &got, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    throw Io_Error("reading", path, Last_Errno());
  }
  return got;
}

std::uint64_t size_of(HANDLE handle, const std::string& path) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) throw Io_Error("reading", path, Last_Errno());
  return static_cast<std::uint64_t>(size.QuadPart);
}

// Calls `visit(name)` for every entry of `dir` until it returns true.
template <typename Visit>
void for_each_entry(const std::string& dir, Visit visit) {
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA((dir + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string_view name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (visit(name)) break;
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
}

// A virus scanner or an indexer may hold a file open for a moment without sharing deletion; a
// replace by rename waits that out for a short while before it reports the failure.
bool move_over(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt >= 50)
      return false;
    ::Sleep(20);
  }
}

// A new file beside `real` for a whole-file rewrite. The name holds the process id and a number,
// so writers never share one, and a name left over by a crashed earlier process is skipped.
struct Temp_Beside {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

Temp_Beside create_temp_beside(const std::string& real) {
  std::string stem = Temporary_Stem(real, static_cast<long>(::GetCurrentProcessId()));
  for (int n = 0;; ++n) {
    std::string candidate = stem + std::to_string(n);
    HANDLE handle = open_file(candidate, GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) return {candidate, handle};
    DWORD error = ::GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || n >= 1000)
      throw Io_Error("creating", candidate, windows::Errno_Of(error));
  }
}

void discard_temp(Temp_Beside& temp) {
  if (temp.handle != INVALID_HANDLE_VALUE) ::CloseHandle(temp.handle);
  temp.handle = INVALID_HANDLE_VALUE;
  ::DeleteFileA(temp.path.c_str());
}

// Makes the finished temporary file the target; on failure the temporary file goes away.
void commit_temp(Temp_Beside& temp, const std::string& real) {
  bool flushed = ::FlushFileBuffers(temp.handle) != 0;
  int error = Last_Errno();
  ::CloseHandle(temp.handle);
  temp.handle = INVALID_HANDLE_VALUE;
  if (!flushed) {
    ::DeleteFileA(temp.path.c_str());
    throw Io_Error("writing", temp.path, error);
  }
  if (!move_over(temp.path, real)) {
    error = Last_Errno();
    ::DeleteFileA(temp.path.c_str());
    throw Io_Error("renaming", real, error);
  }
}

// Appends `data` through append-only access, so it lands at the end as the file is then. All of it
// or nothing: a write that fails part way (a full disk) cuts the file back to `before` bytes and
// puts back what was `removed` from there (an end-of-file mark) before it throws.
void append_whole(const std::string& path, std::string_view data, std::uint64_t before,
                  std::string_view removed = {}) {
  Handle appender(open_file(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS));
  if (!appender.valid()) throw Io_Error("opening", path, Last_Errno());
  try {
    write_all(appender.get(), data, path);
  } catch (const Io_Error&) {
    appender.reset();
    Handle file(open_file(path, GENERIC_WRITE, OPEN_EXISTING));
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(before);
    if (file.valid() && ::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) &&
        ::SetEndOfFile(file.get()) && !removed.empty()) {
      DWORD written = 0;
      ::WriteFile(file.get(), removed.data(), static_cast<DWORD>(removed.size()), &written,
                  nullptr);
    }
    throw;
  }
}

}  // namespace

std::string Resolve_Path(const std::string& path) {
  return path;
}

std::vector<std::string> All_Spellings(const std::string& path) {
  if (Name_Of(path).empty() || !exists_exactly(path)) return {};
  return {path};
}

bool File_Exists(const std::string& path) {
  return !Name_Of(path).empty() && exists_exactly(path);
}

std::vector<std::string> Directory_Names(const std::string& dir) {
  std::vector<std::string> names;
  for_each_entry(dir, [&](std::string_view name) {
    names.emplace_back(name);
    return false;
  });
  return names;
}

std::map<std::string, std::string> List_Directory_Upper(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for_each_entry(dir, [&](std::string_view name) {
    entries.emplace(upper(name), std::string(name));
    return false;
  });
  return entries;
}

std::optional<File_Part> Read_File_Part(const std::string& path, std::size_t limit,
                                        Read_From from) {
  refuse_unless_regular(path, "opening");
  Handle file(open_file(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    throw Io_Error("opening", path, windows::Errno_Of(error));
  }
  require_disk_file(file.get(), path, "opening");
  File_Part part;
  part.file_size = size_of(file.get(), path);
  const std::uint64_t offset =
      from == Read_From::End && part.file_size > limit ? part.file_size - limit : 0;
  part.bytes.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(limit, part.file_size - offset)));
  std::size_t got = 0;
  while (got < part.bytes.size()) {
    const std::size_t n =
        read_at(file.get(), part.bytes.data() + got, part.bytes.size() - got, offset + got, path);
    if (n == 0) break;  // cut short meanwhile
    got += n;
  }
  part.bytes.resize(got);
  return part;
}

std::optional<Date_Time> Modified_At(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  FILETIME local;
  SYSTEMTIME when;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) ||
      !::FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
      !::FileTimeToSystemTime(&local, &when))
    return std::nullopt;
  return Date_Time{when.wYear, when.wMonth,  when.wDay,   when.wDayOfWeek,
                   when.wHour, when.wMinute, when.wSecond};
}

void Replace_File(const std::string& path, std::string_view content) {
  refuse_unless_regular(path, "writing");
  Temp_Beside temp = create_temp_beside(path);
  try {
    write_all(temp.handle, content, temp.path);
  } catch (...) {
    discard_temp(temp);
    throw;
  }
  commit_temp(temp, path);
}

void Append_File(const std::string& path, std::string_view content) {
  std::uint64_t before = 0;
  {
    refuse_unless_regular(path, "opening");
    Handle file(open_file(path, FILE_READ_ATTRIBUTES, OPEN_ALWAYS));
    if (!file.valid()) throw Io_Error("opening", path, Last_Errno());
    require_disk_file(file.get(), path, "opening");
    before = size_of(file.get(), path);
  }
  append_whole(path, content, before);
}

void Append_Text(const std::string& path, std::string_view lines, std::string_view line_end) {
  refuse_unless_regular(path, "opening");
  Handle file(open_file(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
  if (!file.valid()) throw Io_Error("opening", path, Last_Errno());
  require_disk_file(file.get(), path, "opening");
  std::uint64_t end = size_of(file.get(), path);
  std::string tail(static_cast<std::size_t>(std::min<std::uint64_t>(end, 128)), '\0');
  const std::uint64_t tail_start = end - tail.size();
  std::size_t got = 0;
  while (got < tail.size()) {
    std::size_t n =
        read_at(file.get(), tail.data() + got, tail.size() - got, tail_start + got, path);
    if (n == 0) break;
    got += n;
  }
  tail.resize(got);
  // The end-of-file mark is a Ctrl-Z that ends the file, perhaps padded out with more of them or
  // with NULs; a Ctrl-Z with text after it is text (one that a writer let through) and stays.
  const std::size_t padding = tail.find_last_not_of(std::string_view("\x1a\0", 2)) + 1;
  std::string removed;
  if (auto eof_mark = tail.find('\x1a', padding); eof_mark != std::string::npos) {
    removed = tail.substr(eof_mark);
    tail.resize(eof_mark);
    end = tail_start + eof_mark;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(end);
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get()))
      throw Io_Error("writing", path, Last_Errno());
  }
  std::string data;
  if (!tail.empty() && tail.back() != '\n' && tail.back() != '\r') data = line_end;
  data.append(lines);
  file.reset();
  // LORD appends without a lock, so the lines go out through append-only access, in one write.
  append_whole(path, data, end, removed);
}

void Create_If_Missing(const std::string& path) {
  refuse_unless_regular(path, "creating");
  Handle file(open_file(path, GENERIC_WRITE, OPEN_ALWAYS));
  if (!file.valid()) throw Io_Error("creating", path, Last_Errno());
  require_disk_file(file.get(), path, "creating");
}

void Delete_If_Present(const std::string& path) {
  if (!::DeleteFileA(path.c_str())) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      throw Io_Error("deleting", path, windows::Errno_Of(error));
  }
}

void Rename_File(const std::string& from, const std::string& to) {
  refuse_unless_regular(to, "renaming");
  if (!move_over(from, to)) throw Io_Error("renaming", from, Last_Errno());
}

bool Replace_With_Copy(const std::string& source, const std::string& target,
                       std::optional<std::uint64_t> length) {
  refuse_unless_regular(source, "opening");
  Handle in(open_file(source, GENERIC_READ, OPEN_EXISTING));
  if (!in.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    throw Io_Error("opening", source, windows::Errno_Of(error));
  }
  require_disk_file(in.get(), source, "opening");
  refuse_unless_regular(target, "writing");
  Temp_Beside temp = create_temp_beside(target);
  try {
    char buffer[65536];
    std::uint64_t left = length.value_or(UINT64_MAX);
    while (left > 0) {
      DWORD got = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::uint64_t>(left, sizeof buffer));
      if (!::ReadFile(in.get(), buffer, chunk, &got, nullptr))
        throw Io_Error("reading", source, Last_Errno());
      if (got == 0) break;
      write_all(temp.handle, std::string_view(buffer, got), temp.path);
      left -= got;
    }
  } catch (...) {
    discard_temp(temp);
    throw;
  }
  // Closed first: the source may be the target itself, which is not replaced while it is open.
  in.reset();
  commit_temp(temp, target);
  return true;
}

void Require_Writable(const std::string& path) {
  Handle file(open_file(path, GENERIC_WRITE, OPEN_EXISTING));
  if (file.valid()) return;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
    throw Io_Error("opening", path, Last_Errno());
}

void Make_Symbolic_Link(const std::string& target, const std::string& link) {
  // Windows makes symbolic links only for administrators or in developer mode.
  if (!::CreateSymbolicLinkA(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    throw Io_Error("creating", link, Last_Errno());
}

std::optional<std::string> Write_Fault(const std::string& path) {
  const bool folder = !path.empty() && (path.back() == '\\' || path.back() == '/');
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || folder) return std::nullopt;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    return path + " is read-only; mend it with: attrib -r " + path;
  return std::nullopt;
}

std::string Access_Advice(const std::string&) {
  // Windows tells no owner that a command line could mend; the error's own words say enough.
  return "";
}

Record_File::Record_File(const std::string& path, std::size_t record_size, Mode mode)
    : path_(path), record_size_(record_size) {
  const DWORD disposition = mode == Mode::Read_Only || mode == Mode::Read_Write ? OPEN_EXISTING
                            : mode == Mode::Create_If_Missing                   ? OPEN_ALWAYS
                                                                                : CREATE_ALWAYS;
  const DWORD access = mode == Mode::Read_Only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // A file that is to be written is opened for writing at once, so a file this process may not
  // write is that error (5, access denied), not a write error at the first record written.
  refuse_unless_regular(path_, "opening");
  HANDLE handle = open_file(path_, access, disposition);
  if (handle == INVALID_HANDLE_VALUE) throw Io_Error("opening", path_, Last_Errno());
  try {
    require_disk_file(handle, path_, "opening");
  } catch (...) {
    ::CloseHandle(handle);
    throw;
  }
  fd_ = windows::Handle_To_Int(handle);
}

Record_File::~Record_File() {
  if (fd_ != -1) ::CloseHandle(windows::Int_To_Handle(fd_));
}

std::size_t Record_File::Record_Count() const {
  return static_cast<std::size_t>(size_of(windows::Int_To_Handle(fd_), path_) / record_size_);
}

bool Record_File::Read(std::size_t index, std::span<std::uint8_t> record) const {
  std::size_t done = 0;
  const std::uint64_t offset = std::uint64_t{index} * record_size_;
  while (done < record.size()) {
    std::size_t n = read_at(windows::Int_To_Handle(fd_), record.data() + done, record.size() - done,
                            offset + done, path_);
    if (n == 0) return false;
    done += n;
  }
  return true;
}

void Record_File::Write(std::size_t index, std::span<const std::uint8_t> record) {
  std::size_t done = 0;
  const std::uint64_t offset = std::uint64_t{index} * record_size_;
  while (done < record.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD written = 0;
    if (!::WriteFile(windows::Int_To_Handle(fd_), record.data() + done,
                     static_cast<DWORD>(record.size() - done), &written, &at))
      throw Io_Error("writing", path_, Last_Errno());
    done += written;
  }
}

}  // namespace murk
