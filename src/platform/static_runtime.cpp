// Linked into the release archive's programs only, which carry the C++ library and libgcc inside
// them. Those were built against a newer C library than the programs' own code needs; the two
// functions below are the ones they would take from it, defined here so the calls stay inside the
// program and older C libraries can run it:
//   - arc4random(), glibc 2.36 on, which std::random_device can call: on the kernel's entropy;
//   - _dl_find_object(), glibc 2.35 on, which libgcc's unwinder asks for the exception tables of
//     the code an exception passes: from the loaded objects' program headers, as the unwinder
//     itself found them before that function existed.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" std::uint32_t arc4random() noexcept {
  std::uint32_t value = 0;
  for (;;) {
    const ssize_t n = ::getrandom(&value, sizeof value, 0);
    if (n == static_cast<ssize_t>(sizeof value)) return value;
    // Without entropy glibc's own arc4random ends the program too.
    if (n < 0 && errno != EINTR) std::abort();
  }
}

namespace {

struct Object_Search {
  std::uintptr_t address = 0;
  dl_find_object* result = nullptr;
};

// One loaded object: when one of its segments holds the address, its mapping and its exception
// table header (PT_GNU_EH_FRAME) go into the result, and the search ends.
int Look_In_Object(dl_phdr_info* info, std::size_t /*size*/, void* data) noexcept {
  auto& search = *static_cast<Object_Search*>(data);
  bool holds = false;
  std::uintptr_t start = UINTPTR_MAX;
  std::uintptr_t end = 0;
  void* eh_frame = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    const std::uintptr_t first = info->dlpi_addr + header.p_vaddr;
    if (header.p_type == PT_LOAD) {
      const std::uintptr_t last = first + header.p_memsz;
      if (search.address >= first && search.address < last) holds = true;
      if (first < start) start = first;
      if (last > end) end = last;
    } else if (header.p_type == PT_GNU_EH_FRAME) {
      eh_frame = reinterpret_cast<void*>(first);  // NOLINT(performance-no-int-to-ptr)
    }
  }
  if (!holds) return 0;
  *search.result = dl_find_object{};
  search.result->dlfo_map_start =
      reinterpret_cast<void*>(start);                          // NOLINT(performance-no-int-to-ptr)
  search.result->dlfo_map_end = reinterpret_cast<void*>(end);  // NOLINT(performance-no-int-to-ptr)
  search.result->dlfo_eh_frame = eh_frame;
  return 1;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int _dl_find_object(void* address, dl_find_object* result) noexcept {
  Object_Search search{reinterpret_cast<std::uintptr_t>(address), result};
  return ::dl_iterate_phdr(Look_In_Object, &search) != 0 ? 0 : -1;
}
