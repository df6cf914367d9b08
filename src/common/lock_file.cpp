#include "common/lock_file.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/process.hpp"
#include "text/numbers.hpp"

// The protocol, among our own processes:
//  - Next to the lock files, the folder .murklock/ holds one permanent file per lock name (the
//    gate). Our processes take the kernel lock on one byte of the gate (the hold) first and keep
//    it until they let go, and write their process id into the gate, so a long wait can name the
//    holder. The gate is never deleted, so a release hands the lock on to one waiter instead of
//    waking every waiter to race for a new file.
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
//    gets a new file instead. While the process runs it keeps a shared kernel lock on that file
//    (the mark that it runs), so every name of it tells a live process of ours from an unrelated
//    one that has since been given a dead one's id. A lock file of ours found there while holding
//    the gate was left by a holder that died (a live one would hold the gate): it is taken over at
//    once; unless its process still runs, which took the lock through a gate replaced since (the
//    folder was cleared), and its lock file is respected as another program's. Any other lock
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
  std::string path;  // its name in the folder, which must still stand for it
  File_Identity id;
  long owner_pid = 0;  // a process forked from the one that opened it must open its own
  bool held = false;
  int passed_queue = 0;  // holds taken in a row ahead of a waiting process
};

struct Lock_Cache {
  ~Lock_Cache();
  // A process forked from the one that made the cache shares its open files, and with them their
  // kernel locks: it lets go of them all (closing its copies, which leaves the locks with the
  // process that took them) and begins afresh.
  void Leave_What_Was_Inherited(long pid);
  long owner_pid = Own_Process_Id();
  std::map<std::string, std::shared_ptr<Lock_Gate>> gates;  // by lock path
  // This process's file in each directory's folder that its lock files are further names of, and
  // the mark on it that tells others this process runs.
  struct Park {
    std::string path;
    File_Identity id;
    long owner_pid = 0;
    std::shared_ptr<const Lock_Handle> life;  // shared with the locks whose files it made
  };
  std::map<std::string, Park> parks;  // by directory
  struct Names {
    std::int64_t listed_at = 0;
    // The entries whose names hold lower-case letters, by their upper-cased names.
    std::multimap<std::string, std::string> not_upper_case;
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
// The gate's words: the next ticket to give out, and the process that took the hold last (while
// the hold is taken, its holder).
constexpr int Next_Ticket_Word = 0;
constexpr int Holder_Word = 1;
// A process that lets go and asks again at once may take the hold straight away (ahead of a
// waiter still waking) this many times in a row; then it takes a ticket in the line: a busy
// process keeps its pace without keeping the others out.
constexpr int Most_Holds_Ahead = 16;
// The waiter at the head of the line looks for the hold this often, this many times, before it
// waits for it in the kernel: a holder that lets go and asks again at once then pays no wake-up
// of the head at each release, and a lock held for longer is still waited for without spinning.
constexpr int Head_Look_Us = 20;
constexpr int Head_Looks = 100;

// "process 4711", for the lines that name one.
std::string process_named(long pid) {
  return "process " + std::to_string(pid);
}

std::string marker_line(long pid) {
  return std::string(Marker_Prefix) + std::to_string(pid) + "\r\n";
}

// "~<pid>-<n>": the process, and which of its lock caches (tests run several in one process);
// "+<pid>-<n>" while the process is still making it.
constexpr char Park_Mark = '~';
constexpr char Making_Mark = '+';
std::string park_path(const std::string& dir, char mark, long pid, const void* cache) {
  return dir + Gate_Folder + "/" + mark + std::to_string(pid) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(cache));
}

// The process id in a name of the folder made by park_path with either mark; 0 for any other
// name.
long pid_of_park(const std::string& name) {
  const std::size_t dash = name.find('-');
  if (name.size() < 4 || (name[0] != Park_Mark && name[0] != Making_Mark) ||
      dash == std::string::npos || dash < 2 || dash > 11)
    return 0;
  if (!std::all_of(name.begin() + 1, name.begin() + static_cast<std::ptrdiff_t>(dash),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stol(name.substr(1, dash - 1));
}

}  // namespace

void Lock_Cache::Leave_What_Was_Inherited(long pid) {
  gates.clear();
  parks.clear();
  directories.clear();
  owner_pid = pid;
}

Lock_Cache::~Lock_Cache() {
  for (auto& [dir, park] : parks) {
    if (park.owner_pid != Own_Process_Id()) continue;
    park.life.reset();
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

// The cache at the start of a call: a process forked since it was last used leaves what it
// inherited. From then on the cache's owner_pid is this process's id.
Lock_Cache& cache_for_this_process(const Lock_Context& locks) {
  Lock_Cache& cache = cache_of(locks);
  const long pid = Own_Process_Id();
  if (cache.owner_pid != pid) cache.Leave_What_Was_Inherited(pid);
  return cache;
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
    if (c < '0' || c > '9' || pid > 99999999) break;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// A line for the sysop: to the caller's `report`, else to standard error in one write.
void report(const Lock_Context& locks, const std::string& line) {
  if (locks.report)
    locks.report(line);
  else
    Write_Standard_Error(locks.program + ": " + line + "\n");
}

std::string busy_line(const Lock_Busy& busy) {
  std::string line =
      "waited " + std::to_string(busy.waited_ms / 1000) + " s for " + busy.lock_path + ", held by ";
  if (!busy.held_by_ours) {
    line += "another program (its lock file stands, and no process of ours holds the lock)";
  } else {
    line += Lock_Holder_Words(busy);
    switch (busy.lock_file) {
      case Lock_Busy::File::None:
        line += " (no lock file stands)";
        break;
      case Lock_Busy::File::Holders:
        line += " (its lock file stands)";
        break;
      case Lock_Busy::File::Another_Programs:
        line += ", which waits for another program's lock file there to go";
        break;
    }
  }
  return line + "; still waiting";
}

// What stands at the lock file's name while a process of ours holds the lock.
Lock_Busy::File what_stands(const std::string& lock_path) {
  const Name_Seen there = Look_At_Name(lock_path);
  if (there.kind == Name_Seen::Kind::Missing) return Lock_Busy::File::None;
  if (there.kind == Name_Seen::Kind::Regular && is_our_marker(lock_path))
    return Lock_Busy::File::Holders;
  return Lock_Busy::File::Another_Programs;
}

// One call's wait for a lock: when it began, and whether the caller has been told of it. Each look
// sees the host's requests first (`check` throws to abandon the wait), then tells the caller once
// when the wait has lasted long.
class Lock_Wait {
 public:
  Lock_Wait(const Lock_Context& locks, const std::string& lock_path)
      : locks_(locks), lock_path_(lock_path), start_(now_ms(locks)) {}
  ~Lock_Wait() {
    if (told_ && locks_.busy_over) locks_.busy_over();
  }
  Lock_Wait(const Lock_Waiting&) = delete;
  Lock_Wait& operator=(const Lock_Waiting&) = delete;

  const Lock_Context& Locks() const { return locks_; }
  const std::string& Lock_Path() const { return lock_path_; }
  // Whether the wait went through the line (and so may have lasted).
  bool Queued() const { return queued_; }
  void Note_Queued() { queued_ = true; }
  std::int64_t Waited() const { return now_ms(locks_) - start_; }

  // A look while the gate is taken by a process of ours, which named itself in it.
  void Behind_Gate(const Lock_Gate& gate) {
    if (locks_.check) locks_.check({lock_path_, start_});
    if (told_ || Waited() < locks_.busy_after_ms) return;
    Lock_Busy busy;
    busy.lock_path = lock_path_;
    busy.held_by_ours = true;
    const std::uint64_t holder = Read_Gate_Word(gate.handle, Holder_Word);
    busy.holder_pid = holder < (std::uint64_t{1} << 31) ? static_cast<long>(holder) : 0;
    busy.lock_file = what_stands(lock_path_);
    tell(busy);
  }
  // A look while this process holds the gate and a lock file it may not take over yet stands at
  // `path`: another program's, or one of a process of ours that holds it through a gate since
  // replaced.
  void Behind_File(const std::string& path) {
    if (locks_.check) locks_.check({lock_path_, start_});
    if (told_ || Waited() < locks_.busy_after_ms) return;
    Lock_Busy busy;
    busy.lock_path = path;
    busy.holder_pid = is_our_marker(path) ? holder_of(path) : 0;
    busy.held_by_ours = busy.holder_pid > 0;
    busy.lock_file =
        busy.held_by_ours ? Lock_Busy::File::Holders : Lock_Busy::File::Another_Programs;
    tell(busy);
  }
  // How long the next wait in the kernel may last before the next look.
  int Slice_Ms() const {
    const std::int64_t until_told = told_ ? Lock_Check_Ms : locks_.busy_after_ms - Waited();
    return static_cast<int>(std::clamp<std::int64_t>(until_told, 1, Lock_Check_Ms));
  }

 private:
  void tell(Lock_Busy& busy) {
    told_ = true;
    busy.waited_ms = Waited();
    report(locks_, busy_line(busy));
    if (locks_.busy) locks_.busy(busy);
  }

  const Lock_Context& locks_;
  const std::string& lock_path_;
  const std::int64_t start_;
  bool told_ = false;
  bool queued_ = false;
};

// Sleeps between looks at another program's lock file, a little longer each time.
class Nap {
 public:
  void Take(Lock_Wait& wait, const std::string& path) {
    wait.Behind_File(path);
    if (wait.Locks().pause)
      wait.Locks().pause(ms_);
    else
      Pause_Ms(ms_);
    wait.Behind_File(path);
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

// Whether another program's lock file has stood for the stale limit; how long it has stood goes
// to `stood_ms`.
bool foreign_is_stale(const Lock_Context& locks, std::vector<Foreign_Seen>& seen,
                      const File_Identity& id, std::int64_t& stood_ms) {
  const std::int64_t now = now_ms(locks);
  for (const Foreign_Seen& entry : seen)
    if (entry.id == id) {
      stood_ms = now - entry.since;
      return stood_ms >= locks.stale_ms;
    }
  seen.push_back({id, now});
  stood_ms = 0;
  return locks.stale_ms <= 0;
}

std::shared_ptr<Lock_Gate> open_gate(const std::string& lock_path, long pid) {
  auto gate = std::make_shared<Lock_Gate>();
  gate->handle = Open_Gate(Directory_Of(lock_path), Gate_Folder, Name_Of(lock_path));
  gate->path = Directory_Of(lock_path) + Gate_Folder + "/" + Name_Of(lock_path);
  gate->id = Identity_Of(gate->handle);
  gate->owner_pid = pid;
  return gate;
}

std::shared_ptr<Lock_Gate> gate_for(const Lock_Context& locks, const std::string& lock_path) {
  Lock_Cache& cache = cache_of(locks);
  std::shared_ptr<Lock_Gate>& gate = cache.gates[lock_path];
  if (gate && gate->owner_pid == cache.owner_pid) {
    if (gate->held) throw std::logic_error("this process already holds the lock " + lock_path);
    return gate;
  }
  gate = open_gate(lock_path, cache.owner_pid);
  return gate;
}

// Waits in the kernel for one part of the gate.
void wait_for_part(Lock_Wait& wait, Lock_Gate& gate, Lock_Part part) {
  const std::string& lock_path = wait.Lock_Path();
  Kernel_Lock got = Try_Kernel_Lock(gate.handle, part, lock_path);
  while (got != Kernel_Lock::Taken) {
    wait.Behind_Gate(gate);
    got = Wait_Kernel_Lock(gate.handle, part, wait.Slice_Ms(), lock_path);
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
std::uint64_t take_ticket(Lock_Wait& wait, Lock_Gate& gate) {
  wait_for_part(wait, gate, Counter);
  Part_Guard counter{gate, Counter};
  std::uint64_t mine = Read_Gate_Word(gate.handle, Next_Ticket_Word) % Tickets;
  while (Try_Kernel_Lock(gate.handle, ticket(mine), wait.Lock_Path()) != Kernel_Lock::Taken)
    mine = (mine + 1) % Tickets;
  Write_Gate_Word(gate.handle, Next_Ticket_Word, (mine + 1) % Tickets);
  return mine;
}

// Waits in the ticket line for the hold: for the one before in the line to take it, then for the
// hold itself, keeping this waiter's own ticket until then, so the one after it waits in turn.
void wait_in_line(Lock_Wait& wait, Lock_Gate& gate) {
  const std::uint64_t mine = take_ticket(wait, gate);
  Part_Guard own{gate, ticket(mine)};
  if (mine > 0) {
    wait_for_part(wait, gate, ticket(mine - 1));
    Release_Kernel_Lock(gate.handle, ticket(mine - 1));
  }
  for (int look = 0; look < Head_Looks; ++look) {
    if (Try_Kernel_Lock(gate.handle, Hold, wait.Lock_Path()) == Kernel_Lock::Taken) return;
    wait.Behind_Gate(gate);
    Pause_Us(Head_Look_Us);
  }
  wait_for_part(wait, gate, Hold);
}

// Takes the gate's hold, in the line of waiters when `queue` is set; false when it is not set and
// a live process of ours holds it.
bool hold_gate(Lock_Wait& wait, std::shared_ptr<Lock_Gate>& gate, bool queue) {
  const std::string& lock_path = wait.Lock_Path();
  for (;;) {
    const bool may_go_ahead = gate->passed_queue < Most_Holds_Ahead || !queue;
    if (may_go_ahead && Try_Kernel_Lock(gate->handle, Hold, lock_path) == Kernel_Lock::Taken) {
      ++gate->passed_queue;
    } else if (!queue) {
      return false;
    } else {
      gate->passed_queue = 0;
      wait.Note_Queued();
      wait_in_line(wait, *gate);
    }
    // A gate whose name went meanwhile (someone cleared the folder) is no meeting point any more.
    const Name_Seen named = Look_At_Name(gate->path);
    if (named.kind == Name_Seen::Kind::Regular && named.id == gate->id) {
      gate->held = true;
      // Read first: a holder that takes the hold again and again writes nothing.
      const auto pid = static_cast<std::uint64_t>(cache_of(wait.Locks()).owner_pid);
      if (Read_Gate_Word(gate->handle, Holder_Word) != pid)
        Write_Gate_Word(gate->handle, Holder_Word, pid);
      return true;
    }
    Release_Kernel_Lock(gate->handle, Hold);
    Lock_Cache& cache = cache_of(wait.Locks());
    gate = open_gate(lock_path, cache.owner_pid);
    cache.gates[lock_path] = gate;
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
  Lock_Cache& cache = cache_of(locks);
  Lock_Cache::Park& park = cache.parks[dir];
  const long pid = cache.owner_pid;
  const std::string marker = marker_line(pid);
  // It must still hold just the marker: another program that wrote into or cut short one of our
  // lock files wrote into it. Then it is made anew.
  if (park.owner_pid == pid && Plain_File_Size(park.path) == marker.size()) return park;
  park.path = park_path(dir, Park_Mark, pid, &cache);
  park.owner_pid = 0;
  park.life.reset();
  // Made under a name of its own and given the mark that this process runs before it takes its
  // name, so a clean-up never finds it without the mark.
  const std::string making = park_path(dir, Making_Mark, pid, &cache);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<File_Identity> made = Create_New_File(making, marker);
    if (!made) {
      Remove_Name(making);  // left by an earlier process that had this id and died
      continue;
    }
    std::shared_ptr<const Lock_Handle> life;
    try {
      life = std::make_shared<const Lock_Handle>(Keep_Life_Mark(making));
    } catch (const Io_Error&) {
      // Without the mark the file is taken for a dead process's: still usable, made anew when
      // another's clean-up has cleared it away.
    }
    if (!Move_Name(making, park.path)) continue;  // the folder was cleared meanwhile
    park.id = *made;
    park.owner_pid = pid;
    park.life = std::move(life);
    return park;
  }
  throw Io_Error("creating", park.path, EEXIST);
}

// Makes the lock file where no name stands; nullopt when the name is taken.
// A lock file this process made: which file it is, and the mark on it that this process runs.
struct Made_Lock_File {
  File_Identity id;
  std::shared_ptr<const Lock_Handle> life;
};

// The park was looked at before the hold was taken; it is looked at again only after a wait in
// line, which may have lasted.
std::optional<Made_Lock_File> make_lock_file(const Lock_Wait& wait) {
  const Lock_Context& locks = wait.Locks();
  const std::string& lock_path = wait.Lock_Path();
  const std::string dir = Directory_Of(lock_path);
  for (int attempt = 0;; ++attempt) {
    Lock_Cache& cache = cache_of(locks);
    Lock_Cache::Park& park = cache.parks[dir];
    if (wait.Queued() || attempt > 0 || park.owner_pid != cache.owner_pid) park_for(locks, dir);
    try {
      switch (Link_New_Name(park.path, lock_path)) {
        case Link_Result::Linked:
          return Made_Lock_File{park.id, park.life};
        case Link_Result::Name_Taken:
          return std::nullopt;
        case Link_Result::Not_Supported:
          break;
      }
    } catch (const Io_Error& error) {
      // Another process's clean-up that looked at the file before its mark was on it cleared it
      // away meanwhile: it is made anew.
      if (error.error() != ENOENT || attempt >= 2 || Look_At_Name(park.path).id == park.id) throw;
      park.owner_pid = 0;
      continue;
    }
    if (const std::optional<File_Identity> made =
            Create_New_File(lock_path, marker_line(cache.owner_pid)))
      return Made_Lock_File{*made, nullptr};
    return std::nullopt;
  }
}

// Holding the gate: makes the lock file ours. Without `queue`, nullopt when another program's
// lock file stands there.
std::optional<Made_Lock_File> take_name(Lock_Wait& wait, bool queue, Lock_Wait_Info::Taken& how) {
  const Lock_Context& locks = wait.Locks();
  const std::string& lock_path = wait.Lock_Path();
  std::vector<Foreign_Seen> seen;
  Nap nap;
  for (;;) {
    if (std::optional<Made_Lock_File> made = make_lock_file(wait)) return made;
    const Name_Seen there = Look_At_Name(lock_path);
    switch (there.kind) {
      case Name_Seen::Kind::Missing:
        continue;  // its owner removed it meanwhile
      case Name_Seen::Kind::Other:
        // A link, a FIFO or a directory is no lock file anyone makes: stale, and never followed.
        Remove_Name(lock_path);
        report(locks, "removed " + lock_path +
                          ", which was no lock file (a link, a FIFO or a directory stood there)");
        how = Lock_Wait_Info::Taken::Stale_Foreign;
        continue;
      case Name_Seen::Kind::Regular: {
        const long left_by = is_our_marker(lock_path) ? holder_of(lock_path) : 0;
        // A live holder of ours holds the gate; one that still runs but not through this gate
        // took the lock through a gate that was replaced since (the folder was cleared): its lock
        // file is respected as another program's would be.
        if (left_by > 0 &&
            (left_by == cache_of(locks).owner_pid || !Life_Mark_Held(lock_path, left_by))) {
          Remove_Name(lock_path);
          report(locks, "took over " + lock_path + ", left by " + process_named(left_by) +
                            " of ours, which has ended");
          how = Lock_Wait_Info::Taken::Dead_Holder;
          continue;
        }
        std::int64_t stood_ms = 0;
        if (foreign_is_stale(locks, seen, there.id, stood_ms)) {
          Remove_Name(lock_path);
          const std::string whose =
              left_by > 0 ? "the lock file of " + process_named(left_by) +
                                ", which still runs but holds the lock through a permanent file "
                                "since replaced,"
                          : std::string("another program's lock file,");
          report(locks, "took over " + lock_path + ", " + whose + " after " +
                            std::to_string(stood_ms) + " ms: taken for stale");
          how = Lock_Wait_Info::Taken::Stale_Foreign;
          continue;
        }
        if (!queue) return std::nullopt;
        nap.Take(wait, lock_path);
        continue;
      }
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
      if (std::string upper = Upper_Copy(entry); upper != entry)
        names.not_upper_case.emplace(std::move(upper), std::move(entry));
    names.listed_at = std::max<std::int64_t>(now, 1);
  }
  std::vector<std::string> found;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower != name) found.push_back(dir + lower);
  const auto [first, last] = names.not_upper_case.equal_range(name);
  for (auto entry = first; entry != last; ++entry)
    if (entry->second != lower) found.push_back(dir + entry->second);
  return found;
}

// Holding the gate and the lock file: deals with lock files of other programs under other
// spellings of the name. Empty when none of them stands in the way any more; else the first that
// does.
std::string other_spelling_in_the_way(const Lock_Context& locks, const std::string& lock_path,
                                      const File_Identity& made, std::vector<Foreign_Seen>& seen) {
  std::string in_the_way;
  for (const std::string& other : other_spellings(locks, lock_path)) {
    const Name_Seen there = Look_At_Name(other);
    if (there.kind == Name_Seen::Kind::Missing || there.id == made) continue;
    std::int64_t stood_ms = 0;
    if (there.kind == Name_Seen::Kind::Regular && !is_our_marker(other) &&
        !foreign_is_stale(locks, seen, there.id, stood_ms)) {
      if (in_the_way.empty()) in_the_way = other;
      continue;
    }
    Remove_Name(other);
    if (stood_ms > 0)
      report(locks, "took over " + other + ", another program's lock file, after " +
                        std::to_string(stood_ms) + " ms: taken for stale");
  }
  return in_the_way;
}

}  // namespace

std::string Lock_Holder_Words(const Lock_Busy& busy) {
  if (!busy.held_by_ours) return "another program";
  if (busy.holder_pid <= 0) return "another process of ours";
  return process_named(busy.holder_pid);
}

std::string Lock_Name(const std::string& guarded_path) {
  std::string name = Upper_Copy(Name_Of(guarded_path));
  if (!name.empty()) name.back() = 'X';
  return Directory_Of(guarded_path) + name;
}

File_Lock::File_Lock(File_Lock&& other) noexcept
    : lock_path_(std::move(other.lock_path_)),
      made_(other.made_),
      gate_(std::move(other.gate_)),
      life_(std::move(other.life_)) {}

File_Lock& File_Lock::operator=(File_Lock&& other) noexcept {
  if (this != &other) {
    release();
    lock_path_ = std::move(other.lock_path_);
    made_ = other.made_;
    gate_ = std::move(other.gate_);
    life_ = std::move(other.life_);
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
  const std::shared_ptr<const Lock_Handle> life = std::move(life_);  // goes last
  std::shared_ptr<Lock_Gate> gate = std::move(gate_);
  // A process forked from the holder has a copy of the lock that is not its own to let go.
  if (gate->owner_pid != Own_Process_Id()) return;
  Gate_Guard guard{gate.get()};
  // Only our own file is deleted: never another program's that replaced it.
  const Name_Seen there = Look_At_Name(lock_path_);
  if (there.kind == Name_Seen::Kind::Regular && there.id == made_) Remove_Name(lock_path_);
}

File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                    Lock_Wait_Info* info) {
  const std::string lock_path = Lock_Name(guarded_path);
  cache_for_this_process(locks);
  Lock_Wait wait(locks, lock_path);
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);  // makes the folder if need be
  park_for(locks, Directory_Of(lock_path));  // before the hold, which stays the shorter
  hold_gate(wait, gate, true);
  Gate_Guard guard{gate.get()};

  Lock_Wait_Info how;
  Made_Lock_File made = *take_name(wait, true, how.how);
  guard.gate = nullptr;
  File_Lock lock(lock_path, made.id, std::move(gate), std::move(made.life));

  std::vector<Foreign_Seen> seen;
  Nap nap;
  for (std::string other;
       !(other = other_spelling_in_the_way(locks, lock_path, made.id, seen)).empty();)
    nap.Take(wait, other);

  how.waited_ms = wait.Waited();
  if (info) *info = how;
  return lock;
}

std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks, const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  cache_for_this_process(locks);
  Lock_Wait wait(locks, lock_path);
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);  // makes the folder if need be
  park_for(locks, Directory_Of(lock_path));  // before the hold, which stays the shorter
  if (!hold_gate(wait, gate, false)) return std::nullopt;
  Gate_Guard guard{gate.get()};
  Lock_Wait_Info::Taken how{};
  std::optional<Made_Lock_File> made = take_name(wait, false, how);
  if (!made) return std::nullopt;
  guard.gate = nullptr;
  const File_Identity id = made->id;
  File_Lock lock(lock_path, id, std::move(gate), std::move(made->life));
  // Another program's lock file in another letter case: only a waiter breaks it, after a while.
  std::vector<Foreign_Seen> seen;
  if (!other_spelling_in_the_way(locks, lock_path, id, seen).empty()) return std::nullopt;
  return lock;
}

void Unlock_File(const Lock_Context& locks, const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  const std::vector<std::string> spellings = All_Spellings(lock_path);
  if (spellings.empty()) return;
  Lock_Cache& cache = cache_for_this_process(locks);
  std::shared_ptr<Lock_Gate>& cached = cache.gates[lock_path];
  if (cached && cached->held) return;  // our own
  Lock_Wait wait(locks, lock_path);
  std::shared_ptr<Lock_Gate> gate = gate_for(locks, lock_path);
  if (!hold_gate(wait, gate, false)) return;
  Gate_Guard guard{gate.get()};
  // Removed while the gate is held, so no process of ours is making it meanwhile.
  for (const std::string& path : spellings)
    if (Remove_Name(path)) report(locks, "removed " + path + ", left behind: no process holds it");
}

void Remove_Left_Over_Lock_Files(const std::string& dir) {
  const std::string folder = dir + Gate_Folder + "/";
  for (const std::string& name : Directory_Names(folder)) {
    const long pid = pid_of_park(name);
    if (pid == 0 || pid == Own_Process_Id()) continue;
    // One still being made has no mark yet: it stays while a process of that id runs.
    if (name[0] == Making_Mark ? Process_Running(pid) : Life_Mark_Held(folder + name, pid))
      continue;
    // Lock files that are further names of it keep their content; only this name goes.
    Remove_Name(folder + name);
  }
}

std::string Remove_Lock_Folder(const std::string& dir) {
  const std::string folder = dir + Gate_Folder + "/";
  const std::vector<std::string> names = Directory_Names(folder);
  // The processes' own files first: a process that runs is the clearest reason to stay.
  for (const std::string& name : names) {
    const long pid = pid_of_park(name);
    if (pid != 0 && pid != Own_Process_Id() && Life_Mark_Held(folder + name, pid))
      return "a Murkhollow process (" + std::to_string(pid) + ") still runs";
  }
  for (const std::string& name : names)
    if (pid_of_park(name) == 0 && Look_At_Name(folder + name).kind == Name_Seen::Kind::Regular &&
        Lock_Held_By_Live_Process(dir + name))
      return "a Murkhollow process still holds the lock " + dir + name;
  try {
    for (const std::string& name : names)
      Remove_Name(folder + name);
  } catch (const Io_Error& error) {
    return error.what();  // a name in it that is no file of ours, such as a full directory
  }
  try {
    Remove_Name(dir + Gate_Folder);
  } catch (const Io_Error& error) {
    if (error.error() == ENOTEMPTY || error.error() == EEXIST)
      return "a Murkhollow process began to take a lock meanwhile";
    return error.what();
  }
  return "";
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
