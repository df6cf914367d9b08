#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/gossip_file.hpp"
#include "common/lord_files.hpp"
#include "common/player_record.hpp"
#include "platform/io_error.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Temp_Dir;

// Makes a file under exactly this name, whatever else the directory holds.
void make_exactly(const std::string& path, const std::string& content) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read right after the call.
  std::ofstream(path, std::ios::binary) << content;
}

TEST(Files, Names_Are_Found_Without_Regard_To_Case) {
  Temp_Dir dir;
  Replace_File(dir / "player.dat", "lower");
  EXPECT_EQ(Resolve_Path(dir / "PLAYER.DAT"), dir / "player.dat");
  EXPECT_TRUE(File_Exists(dir / "Player.Dat"));
  EXPECT_EQ(Read_File(dir / "PLAYER.DAT"), "lower");
  EXPECT_EQ(Resolve_Path(dir / "INFO.1"), dir / "INFO.1") << "a new file keeps the name asked for";

  // Replace_File would have rewritten the existing player.dat here. Three spellings side by side
  // also need a file system that tells case apart.
  make_exactly(dir / "Player.dat", "mixed");
  make_exactly(dir / "PLAYER.DAT", "upper");
  EXPECT_EQ(Resolve_Path(dir / "PLAYER.DAT"), dir / "PLAYER.DAT") << "an exact match wins";
  // No spelling matches exactly. Capitals sort before small letters in byte order, so the choice
  // runs PLAYER.DAT, Player.dat, player.dat.
  EXPECT_EQ(Resolve_Path(dir / "player.DAT"), dir / "PLAYER.DAT")
      << "otherwise the first spelling in byte order, the same for every process";
  EXPECT_EQ(All_Spellings(dir / "PLAYER.DAT").size(), 3u);
}

TEST(Files, A_Rewrite_Keeps_The_Files_Name_And_Permissions) {
  Temp_Dir dir;
  Replace_File(dir / "murkhol3.dat", "old");
  ::chmod((dir / "murkhol3.dat").c_str(), 0640);
  Replace_File(dir / "MURKHOL3.DAT", "new");
  EXPECT_EQ(All_Spellings(dir / "MURKHOL3.DAT"), std::vector<std::string>{dir / "murkhol3.dat"});
  EXPECT_EQ(Read_File(dir / "murkhol3.dat"), "new");
  struct stat info;
  ASSERT_EQ(::stat((dir / "murkhol3.dat").c_str(), &info), 0);
  // The mask drops the file type bits. Under the common umask 022 a newly made file would have
  // 0644, so a rewrite that forgot to carry the mode over would show.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(List_Directory_Upper(dir.Path()).size(), 1u) << "no temporary file is left behind";
}

// A sysop's symbolic link to a data file is followed by appends and rewrites alike: the file it
// points to changes and the link stays a link.
TEST(Files, Links_To_Data_Files_Are_Followed_By_Every_Write) {
  Temp_Dir dir;
  std::filesystem::create_directory(dir / "elsewhere");
  const std::string target = dir / "elsewhere/talk.txt";
  make_exactly(target, "old\r\n");
  // The link's text is relative, so it counts from the link's own directory and not from the
  // working directory of the test.
  ASSERT_EQ(::symlink("elsewhere/talk.txt", (dir / "MURKTALK.TXT").c_str()), 0);
  Append_Text(dir / "MURKTALK.TXT", "appended\r\n");
  EXPECT_EQ(Read_File(target), "old\r\nappended\r\n");
  Replace_File(dir / "MURKTALK.TXT", "rewritten\r\n");
  EXPECT_EQ(Read_File(target), "rewritten\r\n");
  make_exactly(dir / "MURKPLAY.DAT", "database");
  EXPECT_TRUE(Replace_With_Copy(dir / "MURKPLAY.DAT", dir / "MURKTALK.TXT"));
  EXPECT_EQ(Read_File(target), "database");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "MURKTALK.TXT"));
  EXPECT_EQ(std::filesystem::directory_iterator(dir / "elsewhere")->path(), target)
      << "no temporary file is left beside the target";
}

TEST(Files, Copies_Replace_Their_Target_Only_When_Complete) {
  Temp_Dir dir;
  Replace_File(dir / "MURKBACK.DAT", "old backup");
  // The source does not exist yet, so the copy must report failure before it touches the old
  // backup.
  EXPECT_FALSE(Replace_With_Copy(dir / "MURKPLAY.DAT", dir / "MURKBACK.DAT"));
  EXPECT_EQ(Read_File(dir / "MURKBACK.DAT"), "old backup");
  // Long enough to need several rounds through a buffer: with one of 65536 bytes, 200000 bytes
  // take four reads.
  Replace_File(dir / "MURKPLAY.DAT", std::string(200000, 'r'));
  EXPECT_TRUE(Replace_With_Copy(dir / "MURKPLAY.DAT", dir / "MURKBACK.DAT"));
  EXPECT_EQ(Read_File(dir / "MURKBACK.DAT"), std::string(200000, 'r'));
  EXPECT_EQ(List_Directory_Upper(dir.Path()).size(), 2u);
}

TEST(Files, Text_Appends_Continue_Dos_Files_Cleanly) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  // Marks at the end go first, then a missing line end is added, then the text follows. In the
  // case "both", a\x1a\x1a shrinks to a, grows to a\r\n and ends as a\r\nnew\r\n. An empty file
  // has no last line to finish, so it gets no line end in front.
  const std::vector<Case> cases = {
      {"a file ending in a line end", "a\r\n", "a\r\nnew\r\n"},
      {"an end-of-file mark is overwritten", "a\r\n\x1a", "a\r\nnew\r\n"},
      {"a last line without its end gets one", "a", "a\r\nnew\r\n"},
      {"both", "a\x1a\x1a", "a\r\nnew\r\n"},
      {"an empty file", "", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Temp_Dir dir;
    Replace_File(dir / "LOGNOW.TXT", c.before);
    Append_Text(dir / "LOGNOW.TXT", "new\r\n");
    EXPECT_EQ(Read_File(dir / "LOGNOW.TXT"), c.after);
  }
  Temp_Dir dir;
  Append_Text(dir / "GARDEN.TXT", "new\r\n");
  EXPECT_EQ(Read_File(dir / "GARDEN.TXT"), "new\r\n") << "a missing file is created";
}

// A disk that fills up in the middle of an append (the file may grow by a few bytes only, so the
// write is cut short and the next one fails): the file is left exactly as it was, so the next
// append and every later reader still find whole entries.
TEST(Files, A_Failed_Append_Leaves_The_File_As_It_Was) {
  struct Case {
    const char* name;
    std::string before;
    std::function<void(const std::string& path)> append;
  };
  // The first two lambdas hold this by reference, so it must outlive the table.
  const Lock_Context locks;
  // The starting contents end in three ways: with a line end, with an end-of-file mark and in the
  // middle of a line. A failed append must therefore also leave the mark in place and no added
  // line end behind.
  const std::vector<Case> cases = {
      {"MURKTALK.TXT", "  `0Alec`3 said:\r\n  `%Hello!\r\n",
       [&](const std::string& path) {
         Append_Gossip_Entry(locks, path, "  `0Tess`3 said:", "  `%A long line of gossip text");
       }},
      {"LOGNOW.TXT", "`2  News\r\n\x1a",
       [&](const std::string& path) {
         Append_News(locks, path, {"`0Tess `2found gold in `0Murkhollow", "detail line", " ", " "});
       }},
      {"GARDEN.TXT", "  `0Violet`%- \"`0Hi`%\"",
       [](const std::string& path) { Append_Text(path, "  `0Tess`%- \"`0Lovely garden`%\"\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_Dir dir;
    const std::string path = dir / c.name;
    make_exactly(path, c.before);
    // The limit holds for a whole process, and an ordinary user cannot raise a lowered hard limit
    // again, so only a child may set it.
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      // GARDEN.TXT starts with 22 bytes and may grow to 27, which is less than its new entry
      // needs. SIGXFSZ is ignored above because its default action would kill the child before the
      // write could return an error.
      const rlimit room{c.before.size() + 5, c.before.size() + 5};
      ::setrlimit(RLIMIT_FSIZE, &room);
      // The child is a copy of the test runner. It leaves through _exit so that it neither runs
      // the remaining tests nor destroys its copy of dir, which would delete the directory the
      // parent still reads.
      try {
        c.append(path);
      } catch (const Io_Error&) {
        ::_exit(0);
      }
      ::_exit(1);  // the append claimed success
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no error was reported";
    EXPECT_EQ(Read_File(path), c.before);
  }
}

TEST(Files, Temporaries_Of_Dead_Processes_Are_Cleared_Away) {
  Temp_Dir dir;
  // A child that has ended and been waited for yields a process number that no longer belongs to
  // anything. Without the wait it would remain as a zombie, which still counts as existing.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string mine = std::to_string(::getpid());
  // A temporary's name is the data file's name, then .~, the writer's process number, a dot and
  // another number. Process 4321 would leave MURKPLAY.DAT.~4321.0.
  make_exactly(dir / ("MURKPLAY.DAT.~" + std::to_string(dead) + ".0"), "left by a killed node");
  make_exactly(dir / ("MURKTALK.TXT.~" + mine + ".3"), "still being written");
  // Has the .~ and a number, but TXT stands where the last number belongs, so the clean-up must
  // pass it over.
  make_exactly(dir / "NOTES.~1.TXT", "not one of ours");
  make_exactly(dir / "MURKPLAY.DAT", "kept");
  Remove_Left_Over_Temporaries(dir.Path());
  EXPECT_FALSE(File_Exists(dir / ("MURKPLAY.DAT.~" + std::to_string(dead) + ".0")));
  EXPECT_TRUE(File_Exists(dir / ("MURKTALK.TXT.~" + mine + ".3")));
  EXPECT_TRUE(File_Exists(dir / "NOTES.~1.TXT"));
  EXPECT_TRUE(File_Exists(dir / "MURKPLAY.DAT"));
}

// A data file's name that leads to no regular file (a sysop's mistake, or a hostile hand) is
// refused by every read and write with an error that says what it is, at once: a FIFO without a
// writer is never waited on, a link to an endless device never read, and nothing behind such a
// name is ever replaced. Before, a FIFO hung the program and a link to /dev/zero was read until
// memory ran out.
TEST(Files, Names_That_Are_No_Regular_File_Are_Refused_At_Once) {
  struct Kind {
    const char* what;
    std::function<void(const Temp_Dir& dir, const std::string& path)> make;
    const char* says;
    bool may_be_written_at = true;  // writes are tried only where a fault would harm nothing
  };
  const std::vector<Kind> kinds = {
      {"a FIFO", [](const Temp_Dir&, const std::string& path) { ::mkfifo(path.c_str(), 0666); },
       "file access denied: it is a FIFO, not a regular file"},
      {"a link to a FIFO",
       [](const Temp_Dir& dir, const std::string& path) {
         ::mkfifo((dir / "elsewhere").c_str(), 0666);
         ::symlink((dir / "elsewhere").c_str(), path.c_str());
       },
       "file access denied: it is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const Temp_Dir&, const std::string& path) { ::symlink("/dev/zero", path.c_str()); },
       "file access denied: it is a character device, not a regular file", false},
      {"a directory",
       [](const Temp_Dir&, const std::string& path) {
         std::filesystem::create_directories(path + "/inside");
       },
       "file access denied: it is a directory"},
  };
  struct Operation {
    const char* what;
    std::function<void(const Temp_Dir& dir, const std::string& path)> run;
    bool writes = false;
  };
  const std::vector<Operation> operations = {
      {"a read of its start", [](const Temp_Dir&, const std::string& p) { Read_File_Part(p, 64); }},
      {"a read of its end",
       [](const Temp_Dir&, const std::string& p) { Read_File_Part(p, 64, Read_From::End); }},
      {"a whole read", [](const Temp_Dir&, const std::string& p) { Read_File(p, 64); }},
      {"records",
       [](const Temp_Dir&, const std::string& p) {
         Record_File(p, Player_Record::Record_Size, Record_File::Mode::Read_Only);
       }},
      {"a copy of it",
       [](const Temp_Dir& dir, const std::string& p) { Replace_With_Copy(p, dir / "COPY.DAT"); }},
      {"an append", [](const Temp_Dir&, const std::string& p) { Append_Text(p, "x\r\n"); }, true},
      {"a rewrite", [](const Temp_Dir&, const std::string& p) { Replace_File(p, "x"); }, true},
      {"a copy onto it",
       [](const Temp_Dir& dir, const std::string& p) {
         Replace_File(dir / "SOURCE.DAT", "x");
         Replace_With_Copy(dir / "SOURCE.DAT", p);
       },
       true},
      {"a creation", [](const Temp_Dir&, const std::string& p) { Create_If_Missing(p); }, true},
  };
  for (const Kind& kind : kinds) {
    for (const Operation& operation : operations) {
      if (operation.writes && !kind.may_be_written_at) continue;
      SCOPED_TRACE(std::string(operation.what) + " of " + kind.what);
      Temp_Dir dir;
      const std::string path = dir / "MURKPLAY.DAT";
      kind.make(dir, path);
      const auto before = std::filesystem::symlink_status(path).type();
      try {
        operation.run(dir, path);
        ADD_FAILURE() << "no error";
      } catch (const Io_Error& error) {
        EXPECT_EQ(error.run_time_code(), 5);
        EXPECT_NE(std::string(error.what()).find(kind.says), std::string::npos) << error.what();
        // A rewrite names the file the link leads to: the one it would have replaced.
        const std::string said = error.what();
        EXPECT_TRUE(said.find("MURKPLAY.DAT") != std::string::npos ||
                    said.find("elsewhere") != std::string::npos)
            << said;
      }
      EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << "the name was replaced";
      EXPECT_FALSE(std::filesystem::exists(dir / "COPY.DAT"));
    }
  }
}

// A read takes no more than its limit, from the start of the file or from its end, and tells the
// file's whole size; a read that needs the whole file refuses a larger one.
TEST(Files, Reads_Stop_At_Their_Limit) {
  Temp_Dir dir;
  const std::string path = dir / "MURKTALK.TXT";
  Replace_File(path, "line 1\r\nline 2\r\n");  // 16 bytes
  const std::optional<File_Part> start = Read_File_Part(path, 6);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->bytes, "line 1");
  EXPECT_EQ(start->file_size, 16u);
  EXPECT_FALSE(start->Whole());
  EXPECT_EQ(Read_File_Part(path, 8, Read_From::End)->bytes, "line 2\r\n");
  EXPECT_TRUE(Read_File_Part(path, 16)->Whole());
  EXPECT_FALSE(Read_File_Part(dir / "MISSING.TXT", 6));

  EXPECT_EQ(Read_File(path, 16), "line 1\r\nline 2\r\n") << "a file of just the limit is whole";
  try {
    Read_File(path, 15);
    FAIL() << "no error";
  } catch (const Io_Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Run-time error 100 (disk read error: it holds 16 bytes, more than the 15 that any "
              "real one holds) reading MURKTALK.TXT in " +
                  dir.Path());
  }

  // A copy of the start, as well onto the file itself.
  EXPECT_TRUE(Replace_With_Copy(path, dir / "COPY.TXT", 6));
  EXPECT_EQ(Read_File(dir / "COPY.TXT"), "line 1");
  EXPECT_TRUE(Replace_With_Copy(path, path, 8));
  EXPECT_EQ(Read_File(path), "line 1\r\n");
}

// As DOS tells them: a file that is not there (2) from one whose directory is not there (3).
TEST(Files, Failures_Name_The_Operation_And_The_File) {
  Temp_Dir dir;
  const struct {
    std::string path;
    int code;
    std::string said;
  } cases[] = {
      {dir / "MURKPLAY.DAT", 2,
       "Run-time error 2 (file not found) opening MURKPLAY.DAT in " + dir.Path()},
      {dir / "gone/MURKPLAY.DAT", 3,
       "Run-time error 3 (path not found) opening MURKPLAY.DAT in " + dir.Path() + "gone/"},
  };
  for (const auto& c : cases) {
    try {
      Read_File(c.path, 1024);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const Io_Error& error) {
      EXPECT_EQ(std::string(error.what()), c.said);
      EXPECT_EQ(error.run_time_code(), c.code);
      EXPECT_EQ(error.error(), ENOENT) << "the system's own error stays";
    }
  }
}

}  // namespace
}  // namespace murk
