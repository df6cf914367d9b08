#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "text/screen_model.hpp"
#include "text/transport.hpp"

// What the fuzz targets share. They link neither gtest nor the test support library: a failed
// check prints what failed and aborts, which libFuzzer reports as a crash with the input saved.
namespace murk::fuzz {

[[noreturn]] inline void Check_Failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : ::murk::fuzz::Check_Failed(#condition, __FILE__, __LINE__))

// For checking code only: its branches are the harness's, not the code under test, and would
// only crowd the coverage map (and slow every run) with features nobody needs.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A fresh directory under TMPDIR (or /tmp) for one input, removed with its contents afterwards.
class Scratch_Dir {
 public:
  Scratch_Dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/murk-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern + " failed");
    path_ = pattern + "/";
  }
  ~Scratch_Dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch_Dir(const Scratch_Dir&) = delete;
  Scratch_Dir& operator=(const Scratch_Dir&) = delete;

  // With a trailing separator.
  const std::string& Path() const { return path_; }
  std::string Make_Subdir(const std::string& name) const {
    std::filesystem::create_directories(path_ + name);
    return path_ + name + "/";
  }

 private:
  std::string path_;
};

// A caller who answers every wait for a key with a blank (so a MORE prompt goes on) and has
// nothing waiting when the door only looks. Every byte the door sends is kept.
class Patient_Caller final : public Transport {
 public:
  explicit Patient_Caller(std::string* sent) : sent_(sent) {}
  bool Send(std::string_view bytes) override {
    sent_->append(bytes);
    return true;
  }
  Wait_Result Receive(std::string& into, int timeout_ms) override {
    if (timeout_ms == 0) return Wait_Result::Timeout;
    into += ' ';
    return Wait_Result::Input;
  }
  Wait_Result Pause(int) override { return Wait_Result::Timeout; }

 private:
  std::string* sent_;
};

// A caller whose bytes arrive in the given chunks, one chunk per look, and who hangs up after the
// last one. Every byte the door sends is kept.
class Chunked_Caller final : public Transport {
 public:
  Chunked_Caller(std::deque<std::string> chunks, std::string* sent)
      : chunks_(std::move(chunks)), sent_(sent) {}
  bool Send(std::string_view bytes) override {
    sent_->append(bytes);
    return true;
  }
  Wait_Result Receive(std::string& into, int) override {
    if (chunks_.empty()) return Wait_Result::Hangup;
    into += chunks_.front();
    chunks_.pop_front();
    return Wait_Result::Input;
  }
  Wait_Result Pause(int) override { return Wait_Result::Timeout; }

 private:
  std::deque<std::string> chunks_;
  std::string* sent_;
};

// The cursor and the colours the screen model reports stay on an 80 x 25 screen and in the PC
// colour ranges, whatever was written.
inline void Check_Screen(const Screen_Model& screen) {
  FUZZ_CHECK(screen.Column() >= 1 && screen.Column() <= Screen_Model::Columns);
  FUZZ_CHECK(screen.Row() >= 1 && screen.Row() <= Screen_Model::Rows);
  FUZZ_CHECK(screen.Foreground() >= 0 && screen.Foreground() <= 31);
  FUZZ_CHECK(screen.Background() >= 0 && screen.Background() <= 7);
}

// Chunk lengths of 1..16 bytes drawn from a small generator seeded by the input, so every input
// brings its own way of splitting itself.
inline std::deque<std::string> Split_Into_Chunks(std::string_view bytes, std::uint32_t seed) {
  std::deque<std::string> chunks;
  std::uint32_t state = seed * 2654435761u + 1;
  while (!bytes.empty()) {
    state = state * 1664525u + 1013904223u;
    std::size_t length = std::min<std::size_t>(bytes.size(), 1 + (state >> 28));
    chunks.emplace_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return chunks;
}

}  // namespace murk::fuzz
