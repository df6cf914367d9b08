/*
 * Checks the gossip conversation kept in MURKTALK.TXT: listing it with D, adding to it with A and
 * leaving with Q. An entry takes two lines, the speaker and the words, and the file is trimmed
 * from the front to its newest lines. The file is shared by all nodes, so adding and trimming must
 * each leave it whole; one test runs two processes against it at once. Most tests write the file
 * first, play a visit and then compare the file and the transcript.
 */
#include "lair/gossip.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Visit_Fixture;

// The player of the default fixture: LORD name "`%Sir Testalot".
constexpr const char* Speaker_Line = "  `0`%Sir Testalot `3said:";

// Reads from disk on each call, so it also sees what other processes have written.
std::vector<std::string> Gossip_Lines(const Visit_Fixture& visit) {
  return Split_Lines(visit.Module_File("MURKTALK.TXT"));
}

// Replaces the whole file. It must run before the visit, which would otherwise start from the
// default conversation.
void Put_Gossip(Visit_Fixture& visit, const std::vector<std::string>& lines) {
  Replace_File(visit.module_dir + "MURKTALK.TXT", Join_Lines(lines));
}

// Numbering the lines lets a test see exactly which ones a trim removed or a page showed.
std::vector<std::string> Numbered_Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back("  `%line " + std::to_string(i));
  return lines;
}

TEST(Gossip, First_Visit_Creates_The_Default_Conversation_And_Shows_It_Without_Codes) {
  Lair_Visit g({.keys = "DQ"});
  // Must come before the visit: the screens at each wait are recorded while it runs, and the
  // search below needs one of them.
  g.Note_Waits();
  Talk_With_Locals(g.session);

  const std::vector<std::string> lines = Gossip_Lines(g);
  // Eighteen lines fit on one page, so the listing has no pause in its middle and the screen at
  // the end holds the text looked for.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines.front(), "  `0Leilani`3 said:");
  EXPECT_EQ(lines[1], "  `%Alec, who's that guy Seth you brought back to the Lair last night?");
  EXPECT_EQ(lines.back(), "  `%So this is what popularity gets you? <grin>");
  EXPECT_NE(g.Module_File("MURKTALK.TXT").find("\r\n"), std::string::npos);

  // The pause after the listing: every gossip line without its codes, in yellow.
  const auto listing = g.Screen_At_Wait_Showing("Re-displaying Conversations Menu after pause.");
  ASSERT_NE(listing, nullptr);
  const std::string text = listing->Text();
  EXPECT_EQ(text.find('`'), std::string::npos);
  EXPECT_TRUE(listing->Contains("  Seth Able said:"));
  EXPECT_TRUE(listing->Contains("  But of course darling! <wink>"));
  const auto garrick = listing->Find("Garrick said:");
  // Guards the use of the position below; without it a missing line would be read through an empty
  // result.
  ASSERT_TRUE(garrick);
  EXPECT_EQ(listing->Colour_At(garrick->row, 3).foreground, 14);
  EXPECT_EQ(listing->Colour_At(garrick->row + 1, 3).foreground, 14);
  test::Expect_Screen_Matches_Golden(*listing, "gossip_default_listing");
}

// With 18 lines the addition makes exactly 20, which goes through the trim without losing a line.
// With 22 it makes 24, and the four oldest go. With 7 it makes 9, and the trim is bypassed with a
// message.
TEST(Gossip, An_Addition_Is_Appended_And_The_File_Trimmed_To_Its_Newest_20_Lines) {
  const struct {
    int lines_before;
    bool bypassed;  // fewer than 20 lines after the addition
  } cases[] = {{18, false}, {20, false}, {22, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("file of " + std::to_string(c.lines_before) + " lines");
    Lair_Visit g({.keys = "AHello there\rQ"});
    Put_Gossip(g, Numbered_Lines(c.lines_before));
    Talk_With_Locals(g.session);

    std::vector<std::string> expected = Numbered_Lines(c.lines_before);
    expected.emplace_back(Speaker_Line);
    expected.emplace_back("  `0Hello there");
    // The expected trim: drop from the front, so that the new entry at the end survives.
    if (expected.size() > 20) expected.erase(expected.begin(), expected.end() - 20);
    EXPECT_EQ(Gossip_Lines(g), expected);

    const std::string transcript = g.Transcript();
    EXPECT_NE(transcript.find("You said:  Hello there"), std::string::npos);
    EXPECT_NE(transcript.find("Line 1:   Sir Testalot said:"), std::string::npos);
    const std::string bypass =
        "The MURKTALK.TXT file contains " + std::to_string(c.lines_before + 2) + " lines.";
    EXPECT_EQ(transcript.find(bypass) != std::string::npos, c.bypassed) << transcript;
    EXPECT_EQ(transcript.find("Bypassing the Trim_Gossip_File process.") != std::string::npos,
              c.bypassed);
  }
}

// A file of exactly 20 lines would show any change: an added entry would push out the first two
// lines.
TEST(Gossip, An_Empty_Entry_Is_Aborted_And_Writes_Nothing) {
  Lair_Visit g({.keys = "A\rQ"});
  Put_Gossip(g, Numbered_Lines(20));
  Talk_With_Locals(g.session);
  EXPECT_EQ(Gossip_Lines(g), Numbered_Lines(20));
  const std::string transcript = g.Transcript();
  EXPECT_NE(transcript.find("Your gossip was aborted!"), std::string::npos);
  // The thanks are shown on leaving even though the entry was aborted.
  EXPECT_NE(transcript.find("Thanks pardner for giving us some new juicy gossip!"),
            std::string::npos);
}

// The two directions differ. While typing, the whole sequence "\x1b[31m" is swallowed, so nothing
// of it is stored. When showing a file written elsewhere, only the control bytes go, and the
// printable rest, such as "[5;31m", stays visible as text.
TEST(Gossip, Codes_Are_Stored_As_Typed_And_Control_Bytes_Never_Reach_A_Reader) {
  // Typed: the backtick codes stay; control keys and the terminal's escape sequences never get
  // in. Stored by another program: shown without its control bytes.
  Lair_Visit g({.keys = "A`4Red `%news\x07\x01\x1b[31m!\rDQ"});
  Put_Gossip(g, {"  `0Intruder `3said:", "  `0\x1b[5;31mBLINK\x1b]0;owned\x07 done\x7f"});
  Talk_With_Locals(g.session);

  const std::vector<std::string> lines = Gossip_Lines(g);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "  `0`4Red `%news!");

  // The raw output is searched for control bytes, since the transcript below is only used to check
  // the readable text.
  const std::string& output = g.Output();
  EXPECT_EQ(output.find("\x1b[5;31m"), std::string::npos);
  EXPECT_EQ(output.find("\x1b]0;owned"), std::string::npos);
  EXPECT_EQ(output.find('\x07'), std::string::npos);
  EXPECT_EQ(output.find('\x7f'), std::string::npos);
  const std::string transcript = g.Transcript();
  EXPECT_NE(transcript.find("  [5;31mBLINK]0;owned done"), std::string::npos);
  EXPECT_NE(transcript.find("  Red news!"), std::string::npos);
}

TEST(Gossip, A_Long_Listing_Pauses_After_Every_22_Lines) {
  Lair_Visit g({.keys = "DQ"});
  // One line more than two full pages, so that the second pause has something to hold back and no
  // third pause is due.
  Put_Gossip(g, Numbered_Lines(45));
  Talk_With_Locals(g.session);
  const std::string transcript = g.Transcript();
  const std::string pause = "Press a key to display next screen of data ...";
  const auto first = transcript.find(pause);
  ASSERT_NE(first, std::string::npos);
  const auto second = transcript.find(pause, first + 1);
  ASSERT_NE(second, std::string::npos);
  // Exactly two pauses: the positions found here also cut the transcript into the pages checked
  // below.
  EXPECT_EQ(transcript.find(pause, second + 1), std::string::npos);
  // Line 22 ends the first page and line 44 the second; line 45 comes after the second pause.
  const std::string before_first = transcript.substr(0, first);
  EXPECT_NE(before_first.find("line 22\n"), std::string::npos);
  EXPECT_EQ(before_first.find("line 23"), std::string::npos);
  const std::string between = transcript.substr(first, second - first);
  EXPECT_NE(between.find("line 23\n"), std::string::npos);
  EXPECT_NE(between.find("line 44\n"), std::string::npos);
  EXPECT_EQ(between.find("line 45"), std::string::npos);
  EXPECT_NE(transcript.find("line 45", second), std::string::npos);
}

// Two nodes adding gossip at the same moment, each trimming after every entry. The file is long
// enough that every trim replaces it while no new entry is old enough to go, so every entry of
// both nodes must still be there at the end, each node's in its order, with its two lines
// together.
TEST(Gossip, Two_Nodes_Adding_At_Once_Lose_Nothing) {
  // Two nodes with 40 entries of two lines add 160 lines. The trim keeps 253, so 93 old lines
  // remain in front and no new entry can be trimmed away.
  constexpr int Entries_Per_Node = 40;
  constexpr std::uint8_t Page_Lines = 255;  // keeps 253 lines
  Lair_Visit visit;
  Put_Gossip(visit, Numbered_Lines(300));
  std::vector<pid_t> children;
  for (int node = 0; node < 2; ++node) {
    // Each child works on its own copy of the fixture in memory, keys included, and shares only
    // the files. Both are started before either is awaited, or they would run one after the other.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        for (int i = 0; i < Entries_Per_Node; ++i) {
          visit.Keys("node" + std::to_string(node) + " entry " + std::to_string(i) + "\r");
          Add_Gossip(visit.session);
          Trim_Gossip_File(visit.session, Page_Lines);
        }
      } catch (...) {
        // An exception must not leave the child's loop and run on into the test framework, so it
        // becomes an exit code that the parent checks.
        code = 1;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Both parts are needed: a child killed by a signal has no valid exit code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const std::vector<std::string> lines = Gossip_Lines(visit);
  // An assertion, not an expectation: the subtraction below is unsigned and would wrap round if
  // the file were shorter than 160 lines.
  ASSERT_EQ(lines.size(), 253u);
  int next[2] = {0, 0};
  // Starts at index 93 and moves by whole entries. If the two nodes' lines were mixed, a speaker
  // line would turn up where words are expected.
  for (std::size_t i = lines.size() - 4 * Entries_Per_Node; i < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], Speaker_Line);
    const std::string prefix = "  `0node";
    ASSERT_EQ(lines[i + 1].rfind(prefix, 0), 0u) << lines[i + 1];
    const int node = lines[i + 1][prefix.size()] - '0';
    // Guards the index into next, which has room for two nodes only.
    ASSERT_TRUE(node == 0 || node == 1) << lines[i + 1];
    // The nodes may take turns in any order, but each one's own entries must come in sequence, so
    // each has its own counter.
    EXPECT_EQ(lines[i + 1], prefix + std::to_string(node) + " entry " + std::to_string(next[node]));
    ++next[node];
  }
  EXPECT_EQ(next[0], Entries_Per_Node);
  EXPECT_EQ(next[1], Entries_Per_Node);
}

TEST(Gossip, Every_Way_Through_Shows_Its_Screens) {
  // A gossip file of 23 entries (46 lines): the listing pauses twice.
  const auto long_file = [](Session& session) {
    std::vector<std::string> lines;
    for (int entry = 1; entry <= 23; ++entry) {
      lines.push_back("  `0Player " + std::to_string(entry) + " `3said:");
      lines.push_back("  `0Entry number " + std::to_string(entry) + ", with `%colour`0 codes.");
    }
    Replace_File(session.paths.Gossip_File(), Join_Lines(lines));
  };
  // Ten entries already: an eleventh pushes the oldest out.
  const auto full_file = [](Session& session) {
    std::vector<std::string> lines;
    for (int entry = 1; entry <= 10; ++entry) {
      lines.push_back("  `0Player " + std::to_string(entry) + " `3said:");
      lines.push_back("  `0Entry number " + std::to_string(entry) + ".");
    }
    Replace_File(session.paths.Gossip_File(), Join_Lines(lines));
  };
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-up
      {"gossip_skipped", Talk_With_Locals, "", "", "Q"},
      {"gossip_default_listed", Talk_With_Locals, "", "", "DQ"},
      {"gossip_long_listing", Talk_With_Locals, "", "", "DQ", 1, nullptr, long_file},
      {"gossip_added", Talk_With_Locals, "", "", "AThe `@Red Dragon `0is a softie!\rQ"},
      {"gossip_added_and_trimmed", Talk_With_Locals, "", "", "AHello there\rQ", 1, nullptr,
       full_file},
      {"gossip_aborted", Talk_With_Locals, "", "", "A\rQ"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
