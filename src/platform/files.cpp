#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/file_owners.hpp"
#include "platform/io_error.hpp"
#include "platform/posix_fd.hpp"
#include "platform/temporary_names.hpp"

namespace murk {
namespace {

char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = ascii_upper(c);
  return result;
}

bool exists_exactly(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

struct Dir_Closer {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Calls `visit(name)` for every entry of `dir` until it returns true.
template <typename Visit>
void for_each_entry(const std::string& dir, Visit visit) {
  std::unique_ptr<DIR, Dir_Closer> handle(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) return;
  while (dirent* entry = ::readdir(handle.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (visit(name)) return;
  }
}

void write_all(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Io_Error("writing", path, errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What a name that is no regular file is, for the error that refuses it.
std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no file";
}

void require_regular(const struct stat& info, const std::string& path, const char* operation) {
  if (S_ISREG(info.st_mode)) return;
  if (S_ISDIR(info.st_mode)) throw Io_Error(operation, path, EISDIR);
  throw Io_Error(operation, path, Not_A_Regular_File,
                 "it is " + kind_of(info.st_mode) + ", not a regular file");
}

// A name that is there (links followed) and is no regular file is refused before it is opened:
// opening a FIFO waits for its other end, opening a device may set it going.
void refuse_unless_regular(const std::string& path, const char* operation) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) require_regular(info, path, operation);
}

// Opens a file that must be a regular one (`create`: made when missing, as Open_Or_Create makes
// it). The open never waits, and what was opened is checked again, since the name may have
// changed between the look and the open. -1 (errno set) when the open fails.
int open_regular(const std::string& path, int flags, const char* operation, bool create = false) {
  refuse_unless_regular(path, operation);
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = create ? Open_Or_Create(path, flags) : ::open(path.c_str(), flags);
  if (fd < 0) {
    // A socket's name cannot be opened at all.
    if (errno == ENXIO)
      throw Io_Error(operation, path, Not_A_Regular_File, "it is a socket, not a regular file");
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw Io_Error(operation, path, error);
  }
  try {
    require_regular(info, path, operation);
  } catch (...) {
    ::close(fd);
    throw;
  }
  return fd;
}

// A new file beside `real` for a whole-file rewrite, with the owner and permissions `real` has (or
// those of a new file there). The name holds the process id and a number, so writers never share
// one, and a name left over by a crashed earlier process is simply skipped.
struct Temp_Beside {
  std::string path;
  int fd = -1;
};

// The file a chain of symbolic links at `path` ends at (`path` itself when it is no link): a
// whole-file rewrite replaces that file and leaves the sysop's links in place, as an append writes
// through them.
std::string link_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == Path_Separator ? target : Directory_Of(path) + target;
  }
  throw Io_Error("opening", path, ELOOP);
}

// Refuses to replace a file this process may not write (a rename only asks the directory).
void require_writable(const std::string& real) {
  if (const int refusal = Write_Refusal(real)) throw Io_Error("opening", real, refusal);
}

Temp_Beside create_temp_beside(const std::string& real) {
  require_writable(real);
  struct stat target;
  bool has_target = ::stat(real.c_str(), &target) == 0;
  std::string stem = Temporary_Stem(real, ::getpid());
  for (int n = 0;; ++n) {
    std::string candidate = stem + std::to_string(n);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (has_target)
        Keep_Owner(fd, target);
      else
        Settle_New(fd, real);
      return {candidate, fd};
    }
    if (errno != EEXIST || n >= 1000) throw Io_Error("creating", candidate, errno);
  }
}

// Makes the finished temporary file the target; on failure the temporary file goes away.
void commit_temp(Temp_Beside& temp, const std::string& real) {
  bool synced = ::fdatasync(temp.fd) == 0 || errno == EINVAL;
  int error = errno;
  ::close(temp.fd);
  temp.fd = -1;
  if (!synced) {
    ::unlink(temp.path.c_str());
    throw Io_Error("writing", temp.path, error);
  }
  if (::rename(temp.path.c_str(), real.c_str()) != 0) {
    error = errno;
    ::unlink(temp.path.c_str());
    throw Io_Error("renaming", real, error);
  }
  // The rename is on disk only once the directory is: without this a power cut soon after could
  // bring back the old file, or on some file systems neither. A failure here changes nothing the
  // program can see, so it is not reported.
  std::string dir = Directory_Of(real);
  Fd dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
}

void discard_temp(Temp_Beside& temp) {
  if (temp.fd >= 0) ::close(temp.fd);
  temp.fd = -1;
  ::unlink(temp.path.c_str());
}

}  // namespace

std::string Resolve_Path(const std::string& path) {
  if (exists_exactly(path)) return path;
  std::string dir = Directory_Of(path);
  std::string wanted = upper(Name_Of(path));
  if (wanted.empty()) return path;
  std::string found;
  for_each_entry(dir, [&](std::string_view name) {
    if (upper(name) == wanted && (found.empty() || name < std::string_view(found)))
      found = std::string(name);
    return false;
  });
  return found.empty() ? path : dir + found;
}

std::vector<std::string> All_Spellings(const std::string& path) {
  std::string dir = Directory_Of(path);
  std::string wanted = upper(Name_Of(path));
  std::vector<std::string> names;
  for_each_entry(dir, [&](std::string_view name) {
    if (upper(name) == wanted) names.emplace_back(name);
    return false;
  });
  std::sort(names.begin(), names.end());
  for (std::string& name : names)
    name = dir + name;
  return names;
}

bool File_Exists(const std::string& path) {
  return exists_exactly(Resolve_Path(path));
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
    std::string key = upper(name);
    auto [it, inserted] = entries.emplace(key, std::string(name));
    if (!inserted && name == key) it->second = std::string(name);
    return false;
  });
  return entries;
}

std::optional<File_Part> Read_File_Part(const std::string& path, std::size_t limit,
                                        Read_From from) {
  const std::string real = Resolve_Path(path);
  Fd fd(open_regular(real, O_RDONLY, "opening"));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw Io_Error("opening", real, errno);
  }
  File_Part part;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) throw Io_Error("reading", real, errno);
  part.file_size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t offset =
      from == Read_From::End && part.file_size > limit ? part.file_size - limit : 0;
  part.bytes.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(limit, part.file_size - offset)));
  std::size_t got = 0;
  while (got < part.bytes.size()) {
    const ssize_t n = ::pread(fd.get(), part.bytes.data() + got, part.bytes.size() - got,
                              static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Io_Error("reading", real, errno);
    if (n == 0) break;  // cut short meanwhile
    got += static_cast<std::size_t>(n);
  }
  part.bytes.resize(got);
  return part;
}

std::optional<Date_Time> Modified_At(const std::string& path) {
  struct stat info;
  if (::stat(Resolve_Path(path).c_str(), &info) != 0) return std::nullopt;
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  return Date_Time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

void Replace_File(const std::string& path, std::string_view content) {
  std::string real = link_target(Resolve_Path(path));
  refuse_unless_regular(real, "writing");
  Temp_Beside temp = create_temp_beside(real);
  try {
    write_all(temp.fd, content, temp.path);
  } catch (...) {
    discard_temp(temp);
    throw;
  }
  commit_temp(temp, real);
}

namespace {

// Writes the whole of `data` at the end of the open file, or nothing: a write that fails part way
// (a full disk) cuts the file back to `before` and puts back `removed` (what was taken off its end
// to make room), so no reader ever finds half an entry.
void append_whole(int fd, std::string_view data, const std::string& path, off_t before,
                  std::string_view removed = {}) {
  try {
    write_all(fd, data, path);
  } catch (const Io_Error&) {
    if (::ftruncate(fd, before) == 0 && !removed.empty())
      (void)!::pwrite(fd, removed.data(), removed.size(), before);
    throw;
  }
}

off_t size_of(int fd, const std::string& path) {
  struct stat info;
  if (::fstat(fd, &info) != 0) throw Io_Error("reading", path, errno);
  return info.st_size;
}

}  // namespace

void Append_File(const std::string& path, std::string_view content) {
  std::string real = Resolve_Path(path);
  Fd fd(open_regular(real, O_WRONLY | O_APPEND, "opening", true));
  if (fd.get() < 0) throw Io_Error("opening", real, errno);
  append_whole(fd.get(), content, real, size_of(fd.get(), real));
}

void Append_Text(const std::string& path, std::string_view lines, std::string_view line_end) {
  std::string real = Resolve_Path(path);
  // O_APPEND: LORD appends without a lock, so every write lands at the end as it is then.
  Fd fd(open_regular(real, O_RDWR | O_APPEND, "opening", true));
  if (fd.get() < 0) throw Io_Error("opening", real, errno);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) throw Io_Error("reading", real, errno);
  off_t end = info.st_size;
  std::string tail(static_cast<std::size_t>(std::min<off_t>(end, 128)), '\0');
  off_t tail_start = end - static_cast<off_t>(tail.size());
  std::size_t got = 0;
  while (got < tail.size()) {
    ssize_t n = ::pread(fd.get(), tail.data() + got, tail.size() - got,
                        tail_start + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Io_Error("reading", real, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  tail.resize(got);
  // The end-of-file mark is a Ctrl-Z that ends the file, perhaps padded out with more of them or
  // with NULs; a Ctrl-Z with text after it is text (one that a writer let through) and stays.
  // (0 when the tail is all padding)
  const std::size_t padding = tail.find_last_not_of(std::string_view("\x1a\0", 2)) + 1;
  std::string removed;
  if (auto eof_mark = tail.find('\x1a', padding); eof_mark != std::string::npos) {
    removed = tail.substr(eof_mark);
    tail.resize(eof_mark);
    end = tail_start + static_cast<off_t>(eof_mark);
    if (::ftruncate(fd.get(), end) != 0) throw Io_Error("writing", real, errno);
  }
  std::string data;
  char last = '\n';
  if (end > 0 && ::pread(fd.get(), &last, 1, end - 1) != 1) throw Io_Error("reading", real, errno);
  if (last != '\n' && last != '\r') data = line_end;
  data.append(lines);
  append_whole(fd.get(), data, real, end, removed);
}

void Create_If_Missing(const std::string& path) {
  std::string real = Resolve_Path(path);
  Fd fd(open_regular(real, O_WRONLY, "creating", true));
  if (fd.get() < 0) throw Io_Error("creating", real, errno);
}

void Delete_If_Present(const std::string& path) {
  std::string real = Resolve_Path(path);
  if (::unlink(real.c_str()) != 0 && errno != ENOENT) throw Io_Error("deleting", real, errno);
}

void Rename_File(const std::string& from, const std::string& to) {
  std::string real_from = Resolve_Path(from);
  std::string real_to = link_target(Resolve_Path(to));
  refuse_unless_regular(real_to, "renaming");
  require_writable(real_to);
  struct stat target;
  if (::stat(real_to.c_str(), &target) == 0) {
    Fd moved(::open(real_from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (moved.get() >= 0) Keep_Owner(moved.get(), target);
  }
  if (::rename(real_from.c_str(), real_to.c_str()) != 0)
    throw Io_Error("renaming", real_from, errno);
}

void Make_Symbolic_Link(const std::string& target, const std::string& link) {
  if (::symlink(target.c_str(), link.c_str()) != 0) throw Io_Error("creating", link, errno);
  Settle_New_Link(link);
}

void Require_Writable(const std::string& path) {
  require_writable(link_target(Resolve_Path(path)));
}

bool Replace_With_Copy(const std::string& source, const std::string& target,
                       std::optional<std::uint64_t> length) {
  std::string real_source = Resolve_Path(source);
  Fd in(open_regular(real_source, O_RDONLY, "opening"));
  if (in.get() < 0) {
    if (errno == ENOENT) return false;
    throw Io_Error("opening", real_source, errno);
  }
  std::string real_target = link_target(Resolve_Path(target));
  refuse_unless_regular(real_target, "writing");
  Temp_Beside temp = create_temp_beside(real_target);
  try {
    char buffer[65536];
    std::uint64_t left = length.value_or(UINT64_MAX);
    while (left > 0) {
      ssize_t n = ::read(in.get(), buffer,
                         static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Io_Error("reading", real_source, errno);
      if (n == 0) break;
      write_all(temp.fd, std::string_view(buffer, static_cast<std::size_t>(n)), temp.path);
      left -= static_cast<std::uint64_t>(n);
    }
  } catch (...) {
    discard_temp(temp);
    throw;
  }
  commit_temp(temp, real_target);
  return true;
}

Record_File::Record_File(const std::string& path, std::size_t record_size, Mode mode)
    : path_(Resolve_Path(path)), record_size_(record_size) {
  // A file that is to be written is opened for writing at once, so a file this process may not
  // write is that error (5, access denied), not a write error at the first record written.
  switch (mode) {
    case Mode::Read_Only:
      fd_ = open_regular(path_, O_RDONLY, "opening");
      break;
    case Mode::Read_Write:
      fd_ = open_regular(path_, O_RDWR, "opening");
      break;
    case Mode::Create_If_Missing:
      fd_ = open_regular(path_, O_RDWR, "opening", true);
      break;
    case Mode::Truncate:
      fd_ = open_regular(path_, O_RDWR | O_TRUNC, "opening", true);
      break;
  }
  if (fd_ < 0) throw Io_Error("opening", path_, errno);
}

Record_File::~Record_File() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t Record_File::Record_Count() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) throw Io_Error("reading", path_, errno);
  return static_cast<std::size_t>(info.st_size) / record_size_;
}

bool Record_File::Read(std::size_t index, std::span<std::uint8_t> record) const {
  std::size_t done = 0;
  auto offset = static_cast<off_t>(index * record_size_);
  while (done < record.size()) {
    ssize_t n =
        ::pread(fd_, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Io_Error("reading", path_, errno);
    }
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void Record_File::Write(std::size_t index, std::span<const std::uint8_t> record) {
  std::size_t done = 0;
  auto offset = static_cast<off_t>(index * record_size_);
  while (done < record.size()) {
    ssize_t n = ::pwrite(fd_, record.data() + done, record.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Io_Error("writing", path_, errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace murk
