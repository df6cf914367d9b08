#include "common/lock_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/numbers.hpp"

// The protocol, among our own processes:
//  - Next to the lock files, the folder .murklock/ holds one permanent file per lock name (the
//    gate). Our processes take the kernel lock on one byte of the gate (the hold) first and keep
//    it until they let go. The gate is never deleted, so a release hands the lock on to one waiter
//    instead of waking every waiter to race for a new file.
//  - Waiters queue in a ticket line on the gate's other bytes. A newcomer takes the counter byte
//    for a moment, reads the next ticket T from the gate, locks the byte of ticket T (its own:
//    tickets are unique) and writes T + 1. It then waits for the byte of ticket T - 1, which its
//    predecessor keeps until it has taken the hold (or gives up, or dies), lets go of it at once,
//    and waits for the hold; on taking the hold it lets go of its own ticket. Every wait is for an
//    earlier ticket or for the hold, and the holder waits for none of them, so no circle can form
//    however long the line grows; the kernel frees a dead waiter's bytes, and only the head of the
//    line waits for the hold, so a release wakes one process. A waiter that gives up leaves its
//    successor to wait for the hold beside its predecessor: two waiters for a while, not a stall.
//  - A process that asks when the hold is free takes it at once, without a ticket; one that lets
//    go and asks again at once does so a few times in a row at most, then takes a ticket behind
//    the others.
//  - Holding the gate, the process makes the lock file that other programs look for: created only
//    where no name stands, holding our marker. It is made as a further name of a file each process
//    keeps in the folder (~<pid>-<n>, holding the process's marker), which is cheaper than making
//    and filling a new file each time and appears whole at once; a file system without such links
//    gets a new file instead. A lock file of ours found there while holding the gate was left by a
//    holder that died (a live one would hold the gate): it is taken over at once. Any other lock
//    file is another program's and is respected for the stale limit; a name that is no plain file
//    (a link, a FIFO) is treated as a stale one. A lock file is only ever taken over by removing
//    its name and making a new file: nothing is written into a file this process did not make, and
//    no link is followed.
//  - Releasing deletes the lock file (only while it is still the one this process made), then lets
//    go of the gate; a process killed between the two leaves a lock file of ours without a live
//    holder, which the next one takes over at once.
namespace murk {

struct Lock_Gate {
  Lock_Handle handle;
  long owner_pid = 0;  // a process forked from the one that opened it must open its own
  bool held = false;
  int passed_queue = 0;  // holds taken in a row ahead of a waiting process
};

struct Lock_Cache {
  ~Lock_Cache();
  std::map<std::string, std::shared_ptr<Lock_Gate>> gates;  // by lock path
  // This process's file in each directory's folder that its lock files are further names of.
  struct Park {
    std::string path;
    File_Identity id;
    long owner_pid = 0;
  };
  std::map<std::string, Park> parks;  // by directory
  struct Names {
    std::int64_t listed_at = 0;
    std::vector<std::string> not_upper_case;  // entries whose names hold lower-case letters
  };
  std::map<std::string, Names> directories;
};

std::shared_ptr<Lock_Cache> Lock_Context::Make_Lock_Cache() {
  return std::make_shared<Lock_Cache>();
}

namespace {

constexpr std::string_view Marker_Prefix = "murkhol3 ";
constexpr int Longest_Nap_Ms = 50;
// The gate's parts: the hold, which the holder keeps; the counter, which a newcomer keeps while
// it takes its ticket; and one byte for each ticket of the line.
constexpr Lock_Part Hold = 0;
constexpr Lock_Part Counter = 100;
constexpr Lock_Part First_Ticket = 128;
// Tickets are numbered around this many (the gate's word could only reach it after many thousand
// years of waits); the first after the turn has no predecessor to wait for.
constexpr std::uint64_t Tickets = Last_Lock_Part - First_Ticket;
constexpr Lock_Part ticket(std::uint64_t number) {
  return First_Ticket + number;
}
// The gate's words: the next ticket to give out.
constexpr int Next_Ticket_Word = 0;
// A process that lets go and asks again at once may take the hold straight away (ahead of a
// waiter still waking) this many times in a row; then it takes a ticket in the line: a busy
// process keeps its pace without keeping the others out.
constexpr int Most_Holds_Ahead = 16;
// The waiter at the head of the line looks for the hold this often, this many times, before it
// waits for it in the kernel: a holder that lets go and asks again at once then pays no wake-up
// of the head at each release, and a lock held for longer is still waited for without spinning.
constexpr int Head_Look_Us = 20;
constexpr int Head_Looks = 100;

std::string marker_line() {
  return std::string(Marker_Prefix) + std::to_string(Own_Process_Id()) + "\r\n";
}

// "~<pid>-<n>": the process, and which of its lock caches (tests run several in one process).
std::string park_path(const std::string& dir, long pid, const void* cache) {
  return dir + Gate_Folder + "/~" + std::to_string(pid) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(cache));
}

}  // namespace

Lock_Cache::~Lock_Cache() {
  for (const auto& [dir, park] : parks) {
    if (park.owner_pid != Own_Process_Id()) continue;
    try {
      Remove_Name(park.path);
    } catch (const Io_Error&) {
      // Cleared away by the next start-up's clean-up instead.
    }
  }
}

namespace {

std::int64_t now_ms(const Lock_Context& locks) {
  return locks.now ? locks.now() : Monotonic_Ms();
}

Lock_Cache& cache_of(const Lock_Context& locks) {
  if (!locks.cache) throw std::logic_error("a Lock_Context without its cache");
  return *locks.cache;
}

bool is_our_marker(const std::string& path) {
  return Read_Start_Of(path, Marker_Prefix.size()) == Marker_Prefix;
}

// The holder's process id from the marker in the lock file; 0 when it holds none.
long holder_of(const std::string& lock_path) {
  const std::string start = Read_Start_Of(lock_path, 32);
  if (start.rfind(Marker_Prefix, 0) != 0) return 0;
  long pid = 0;
  for (char c : start.substr(Marker_Prefix.size())) {
    if (c < '0' || c > '9') break;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Sleeps between looks at another program's lock file, a little longer each time.
class Nap {
 public:
  void Take(const Lock_Context& locks) {
    if (locks.check) locks.check();
    Pause_Ms(ms_);
    if (locks.check) locks.check();
    ms_ = std::min(ms_ * 2, Longest_Nap_Ms);
  }

 private:
  int ms_ = 1;
};

// Another program's lock file, known by its identity, and when this waiter first saw it.
struct Foreign_Seen {
  File_Identity id;
  std::int64_t since = 0;
};

bool foreign_is_stale(const Lock_Context& locks, std::vector<Foreign_Seen>& seen,
                      const File_Identity& id) {
  const std::int64_t now = now_ms(locks);
  for (const Foreign_Seen& entry : seen)
    if (entry.id == id) return now - entry.since >= locks.stale_ms;
  seen.push_back({id, now});
  return locks.stale_ms <= 0;
}

std::shared_ptr<Lock_Gate> open_gate(const std::string& lock_path) {
  auto gate = std::make_shared<Lock_Gate>();
  gate->handle = Open_Gate(Directory_Of(lock_path), Gate_Folder, Name_Of(lock_path));
  gate->owner_pid = Own_Process_Id();
  return gate;
}

std::shared_ptr<Lock_Gate> gate_for(const Lock_Context& locks, const std::string& lock_path) {
  std::shared_ptr<Lock_Gate>& gate = cache_of(locks).gates[lock_path];
  if (gate && gate->owner_pid == Own_Process_Id()) {
    if (gate->held) throw std::logic_error("this process already holds the lock " + lock_path);
    return gate;
  }
  gate = open_gate(lock_path);
  return gate;
}

void tell_busy(const Lock_Context& locks, const std::string& lock_path, std::int64_t waited) {
  Lock_Busy busy{lock_path, holder_of(lock_path), waited};
  if (locks.holder_on_standard_error)
    std::cerr << locks.program << ": waited " << waited / 1000 << " s for " << lock_path
              << ", held by "
              << (busy.holder_pid > 0 ? "process " + std::to_string(busy.holder_pid)
                                      : std::string("another program"))
              << "; still waiting" << std::endl;
  if (locks.busy) locks.busy(busy);
}

// Waits in the kernel for one part of the gate, telling the caller once when it takes long.
void wait_for_part(const Lock_Context& locks, Lock_Gate& gate, Lock_Part part,
                   const std::string& lock_path, std::int64_t start, bool& told) {
  Kernel_Lock got = Try_Kernel_Lock(gate.handle, part, lock_path);
  while (got != Kernel_Lock::Taken) {
    if (locks.check) locks.check();
    const std::int64_t waited = now_ms(locks) - start;
    if (!told && waited >= locks.busy_after_ms) {
      told = true;
      tell_busy(locks, lock_path, waited);
    }
    const std::int64_t until_told = told ? Lock_Check_Ms : locks.busy_after_ms - waited;
    const int slice = static_cast<int>(std::clamp<std::int64_t>(until_told, 1, Lock_Check_Ms));
    got = Wait_Kernel_Lock(gate.handle, part, slice, lock_path);
  }
}

// Lets go of a part of the gate when it goes out of scope.
struct Part_Guard {
  Lock_Gate& gate;
  Lock_Part part;
  Part_Guard(Lock_Gate& held, Lock_Part which) : gate(held), part(which) {}
  Part_Guard(const Part_Guard&) = delete;
  Part_Guard& operator=(const Part_Guard&) = delete;
  ~Part_Guard() { Release_Kernel_Lock(gate.handle, part); }
};

// Takes a ticket: the next number the gate gives out, whose byte this process then keeps. A byte
// found taken (a number that could not be written back, or a gate written by another hand) is
// passed over: whoever keeps it stands in the line already.
std::uint64_t take_ticket(const Lock_Context& locks, Lock_Gate& gate, const std::string& lock_path,
                          std::int64_t start, bool& told) {
  wait_for_part(locks, gate, Counter, lock_path, start, told);
  Part_Guard counter{gate, Counter};
  std::uint64_t mine = Read_Gate_Word(gate.handle, Next_Ticket_Word) % Tickets;
  while (Try_Kernel_Lock(gate.handle, ticket(mine), lock_path) != Kernel_Lock::Taken)
    mine = (mine + 1) % Tickets;
  Write_Gate_Word(gate.handle, Next_Ticket_Word, (mine + 1) % Tickets);
  return mine;
}

// Waits in the ticket line for the hold: for the one before in the line to take it, then for the
// hold itself, keeping this waiter's own ticket until then, so the one after it waits in turn.
void wait_in_line(const Lock_Context& locks, Lock_Gate& gate, const std::string& lock_path,
                  std::int64_t start, bool& told) {
  const std::uint64_t mine = take_ticket(locks, gate, lock_path, start, told);
  Part_Guard own{gate, ticket(mine)};
  if (mine > 0) {
    wait_for_part(locks, gate, ticket(mine - 1), lock_path, start, told);
    Release_Kernel_Lock(gate.handle, ticket(mine - 1));
  }
  for (int look = 0; look < Head_Looks; ++look) {
    if (Try_Kernel_Lock(gate.handle, Hold, lock_path) == Kernel_Lock::Taken) return;
    if (locks.check) locks.check();
    Pause_Us(Head_Look_Us);
  }
  wait_for_part(locks, gate, Hold, lock_path, start, told);
}

// Takes the gate's hold, waiting for it in the kernel when `wait` is set; false when it is not set
// and a live process of ours holds it.
bool hold_gate(const Lock_Context& locks, std::shared_ptr<Lock_Gate>& gate,
               const std::string& lock_path, bool wait, std::int64_t start) {
  const std::string dir = Directory_Of(lock_path);
  const std::string name = Name_Of(lock_path);
  bool told = false;
  struct Told_Guard {
    const Lock_Context& locks;
    const bool& told;
    ~Told_Guard() {
      if (told && locks.busy_over) locks.busy_over();
    }
  } over{locks, told};
  for (;;) {
    if (gate->passed_queue < Most_Holds_Ahead &&
        Try_Kernel_Lock(gate->handle, Hold, lock_path) == Kernel_Lock::Taken) {
      ++gate->passed_queue;
    } else if (!wait) {
      if (Try_Kernel_Lock(gate->handle, Hold, lock_path) != Kernel_Lock::Taken) return false;
    } else {
      gate->passed_queue = 0;
      wait_in_line(locks, *gate, lock_path, start, told);
    }
    // A gate whose name went meanwhile (someone cleared the folder) is no meeting point any more.
    if (Gate_Still_Named(gate->handle, dir, Gate_Folder, name)) {
      gate->held = true;
      return true;
    }
    Release_Kernel_Lock(gate->handle, Hold);
    gate = open_gate(lock_path);
    cache_of(locks).gates[lock_path] = gate;
  }
}

// Lets go of a gate taken by hold_gate.
void let_go(Lock_Gate& gate) noexcept {
  gate.held = false;
  Release_Kernel_Lock(gate.handle, Hold);
}

struct Gate_Guard {
  Lock_Gate* gate;
  ~Gate_Guard() {
    if (gate) let_go(*gate);
  }
};

// This process's file in the folder of `dir`, which its lock files there are further names of.
const Lock_Cache::Park& park_for(const Lock_Context& locks, const std::string& dir) {
  Lock_Cache::Park& park = cache_of(locks).parks[dir];
  const long pid = Own_Process_Id();
  const std::string marker = marker_line();
  // It must still hold just the marker: another program that wrote into or cut short one of our
  // lock files wrote into it. Then it is made anew.
  if (park.owner_pid == pid && Plain_File_Size(park.path) == marker.size()) return park;
  park.path = park_path(dir, pid, &cache_of(locks));
  park.owner_pid = 0;
  std::optional<File_Identity> made;
  // A file of that name was left by an earlier process that had this id and died.
  for (int attempt = 0; !made && attempt < 3; ++attempt)
    if (!(made = Create_New_File(park.path, marker))) Remove_Name(park.path);
  if (!made) throw Io_Error("creating", park.path, EEXIST);
  park.id = *made;
  park.owner_pid = pid;
  return park;
}

// Makes the lock file where no name stands; nullopt when the name is taken.
std::optional<File_Identity> make_lock_file(const Lock_Context& locks,
                                            const std::string& lock_path) {
  const Lock_Cache::Park& park = park_for(locks, Directory_Of(lock_path));
  switch (Link_New_Name(park.path, lock_path)) {
    case Link_Result::Linked:
      return park.id;
    case Link_Result::Name_Taken:
      return std::nullopt;
    case Link_Result::Not_Supported:
      break;
  }
  return Create_New_File(lock_path, marker_line());
}

// Holding the gate: makes the lock file ours. Without `wait`, nullopt when another program's lock
// file stands there.
std::optional<File_Identity> take_name(const Lock_Context& locks, const std::string& lock_path,
                                       bool wait, Lock_Wait_Info::Taken& how) {
  std::vector<Foreign_Seen> seen;
  Nap nap;
  for (;;) {
    if (std::optional<File_Identity> made = make_lock_file(locks, lock_path)) return made;
    const Name_Seen there = Look_At_Name(lock_path);
    switch (there.kind) {
      case Name_Seen::Kind::Missing:
        continue;  // its owner removed it meanwhile
      case Name_Seen::Kind::Other:
        // A link, a FIFO or a directory is no lock file anyone makes: stale, and never followed.
        Remove_Name(lock_path);
        how = Lock_Wait_Info::Taken::Stale_Foreign;
        continue;
      case Name_Seen::Kind::Regular:
        if (is_our_marker(lock_path)) {
          Remove_Name(lock_path);
          how = Lock_Wait_Info::Taken::Dead_Holder;
          continue;
        }
        if (foreign_is_stale(locks, seen, there.id)) {
          Remove_Name(lock_path);
          how = Lock_Wait_Info::Taken::Stale_Foreign;
          continue;
        }
        if (!wait) return std::nullopt;
        nap.Take(locks);
        continue;
    }
  }
}

// The names in the lock's directory, from a listing at most Spelling_Refresh_Ms old, that may be
// other spellings of the lock name.
std::vector<std::string> other_spellings(const Lock_Context& locks, const std::string& lock_path) {
  const std::string dir = Directory_Of(lock_path);
  const std::string name = Name_Of(lock_path);
  Lock_Cache::Names& names = cache_of(locks).directories[dir];
  const std::int64_t now = now_ms(locks);
  if (names.listed_at == 0 || now - names.listed_at >= Spelling_Refresh_Ms) {
    names.not_upper_case.clear();
    for (std::string& entry : Directory_Names(dir))
      if (Upper_Copy(entry) != entry) names.not_upper_case.push_back(std::move(entry));
    names.listed_at = std::max<std::int64_t>(now, 1);
  }
  std::vector<std::string> found;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower != name) found.push_back(dir + lower);
  for (const std::string& entry : names.not_upper_case)
    if (entry != lower && Upper_Copy(entry) == name) found.push_back(dir + entry);
  return found;
}

// Holding the gate and the lock file: deals with lock files of other programs under other
// spellings of the name. True when none of them stands in the way any more.
bool other_spellings_clear(const Lock_Context& locks, const std::string& lock_path,
                           const File_Identity& made, std::vector<Foreign_Seen>& seen) {
  bool clear = true;
  for (const std::string& other : other_spellings(locks, lock_path)) {
    const Name_Seen there = Look_At_Name(other);
    if (there.kind == Name_Seen::Kind::Missing || there.id == made) continue;
    if (there.kind == Name_Seen::Kind::Regular && !is_our_marker(other) &&
        !foreign_is_stale(locks, seen, there.id)) {
      clear = false;
      continue;
    }
    Remove_Name(other);
  }
  return clear;
}

}  // namespace

std::string Lock_Name(const std::string& guarded_path) {
  std::string name = Upper_Copy(Name_Of(guarded_path));
  if (!name.empty()) name.back() = 'X';
  return Directory_Of(guarded_path) + name;
}

File_Lock::File_Lock(File_Lock&& other) noexcept
    : lock_path_(std::move(other.lock_path_)), made_(other.made_), gate_(std::move(other.gate_)) {}

File_Lock& File_Lock::operator=(File_Lock&& other) noexcept {
  if (this != &other) {
    release();
    lock_path_ = std::move(other.lock_path_);
    made_ = other.made_;
    gate_ = std::move(other.gate_);
  }
  return *this;
}

File_Lock::~File_Lock() {
  release();
}

void File_Lock::release() noexcept {
  try {
    Unlock();
  } catch (...) {
    // The gate is let go all the same, so the file left behind is taken over at once by the
    // next waiter of ours.
  }
}

void File_Lock::Unlock() {
  if (!gate_) return;
  std::shared_ptr<Lock_Gate> gate = std::move(gate_);
  Gate_Guard guard{gate.get()};
  // Only our own file is deleted: never another program's that replaced it.
  const Name_Seen there = Look_At_Name(lock_path_);
  if (there.kind == Name_Seen::Kind::Regular && there.id == made_) Remove_Name(lock_path_);
}

File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                    Lock_Wait_Info* info) {
  const std::string lock_path = Lock_Name(guarded_path);
  const std::int64_t start = now_ms(locks);
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);
  hold_gate(locks, gate, lock_path, true, start);
  Gate_Guard guard{gate.get()};

  Lock_Wait_Info how;
  const File_Identity made = *take_name(locks, lock_path, true, how.how);
  guard.gate = nullptr;
  File_Lock lock(lock_path, made, std::move(gate));

  std::vector<Foreign_Seen> seen;
  Nap nap;
  while (!other_spellings_clear(locks, lock_path, made, seen))
    nap.Take(locks);

  how.waited_ms = now_ms(locks) - start;
  if (info) *info = how;
  return lock;
}

std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks, const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);
  if (!hold_gate(locks, gate, lock_path, false, now_ms(locks))) return std::nullopt;
  Gate_Guard guard{gate.get()};
  Lock_Wait_Info::Taken how{};
  const std::optional<File_Identity> made = take_name(locks, lock_path, false, how);
  if (!made) return std::nullopt;
  guard.gate = nullptr;
  File_Lock lock(lock_path, *made, std::move(gate));
  // Another program's lock file in another letter case: only a waiter breaks it, after a while.
  std::vector<Foreign_Seen> seen;
  if (!other_spellings_clear(locks, lock_path, *made, seen)) return std::nullopt;
  return lock;
}

void Unlock_File(const Lock_Context& locks, const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  const std::vector<std::string> spellings = All_Spellings(lock_path);
  if (spellings.empty()) return;
  std::shared_ptr<Lock_Gate>& cached = cache_of(locks).gates[lock_path];
  if (cached && cached->owner_pid == Own_Process_Id() && cached->held) return;  // our own
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);
  if (!hold_gate(locks, gate, lock_path, false, now_ms(locks))) return;
  Gate_Guard guard{gate.get()};
  // Removed while the gate is held, so no process of ours is making it meanwhile.
  for (const std::string& path : spellings)
    Remove_Name(path);
}

void Remove_Left_Over_Lock_Files(const std::string& dir) {
  const std::string folder = dir + Gate_Folder + "/";
  for (const std::string& name : Directory_Names(folder)) {
    const std::size_t dash = name.find('-');
    if (name.size() < 4 || name[0] != '~' || dash == std::string::npos || dash < 2 || dash > 11)
      continue;
    if (!std::all_of(name.begin() + 1, name.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const long pid = std::stol(name.substr(1, dash - 1));
    if (pid == Own_Process_Id() || Process_Running(pid)) continue;
    // Lock files that are further names of it keep their content; only this name goes.
    Remove_Name(folder + name);
  }
}

bool Remove_Lock_Folder(const std::string& dir) {
  const std::string folder = dir + Gate_Folder + "/";
  const std::vector<std::string> names = Directory_Names(folder);
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (name[0] == '~') {
      const long pid = std::strtol(name.c_str() + 1, nullptr, 10);
      if (pid != Own_Process_Id() && Process_Running(pid)) return false;
    } else if (Look_At_Name(folder + name).kind == Name_Seen::Kind::Regular &&
               Lock_Held_By_Live_Process(dir + name)) {
      return false;
    }
  }
  for (const std::string& name : names)
    Remove_Name(folder + name);
  try {
    Remove_Name(dir + Gate_Folder);
  } catch (const Io_Error&) {
    return false;  // a process of ours began to take a lock meanwhile
  }
  return true;
}

bool Lock_Held_By_Live_Process(const std::string& lock_path) {
  const std::string gate_path =
      Directory_Of(lock_path) + Gate_Folder + "/" + Upper_Copy(Name_Of(lock_path));
  if (Look_At_Name(gate_path).kind != Name_Seen::Kind::Regular) return false;
  Lock_Handle gate =
      Open_Gate(Directory_Of(lock_path), Gate_Folder, Upper_Copy(Name_Of(lock_path)));
  return Try_Kernel_Lock(gate, Hold, lock_path) == Kernel_Lock::Busy;
}

}  // namespace murk
