// Linked into the release archive's programs only, which carry the C++ library inside them. That
// library was built against a newer C library than the programs' own code needs: its
// std::random_device can call arc4random(), which glibc has from 2.36 on. Defined here, on the
// kernel's entropy, the call stays inside the program and older C libraries can run it.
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
