#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Fixed-layout records: a byte array of the record's exact size, with named, typed accessors
// generated from one field table (offset, type, name). Integers are little-endian; strings are
// length-prefixed code page 437 whose length byte is clamped to the field's capacity on reading.
// Bytes no field names pass through untouched.
namespace murk {

template <typename T>
T Load_Little_Endian(const std::uint8_t* p) {
  using U = std::make_unsigned_t<T>;
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value = static_cast<U>(value | (U{p[i]} << (8 * i)));
  return static_cast<T>(value);
}

template <typename T>
void Store_Little_Endian(std::uint8_t* p, T value) {
  using U = std::make_unsigned_t<T>;
  auto bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A writable view of one integer field; arithmetic wraps at the field's width, as the stored
// value does. Read it into a named variable of the field's type (not `auto`) to keep a copy.
template <typename T>
class Field_Ref {
 public:
  explicit Field_Ref(std::uint8_t* p) : p_(p) {}
  // A copy refers to the same field (a reference, not a value); assignment writes the value.
  Field_Ref(const Field_Ref&) = default;
  operator T() const { return Load_Little_Endian<T>(p_); }
  Field_Ref& operator=(T value) {
    Store_Little_Endian<T>(p_, value);
    return *this;
  }
  // Writing a field's own value back to it is harmless, so self-assignment needs no test.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
  Field_Ref& operator=(const Field_Ref& other) { return *this = static_cast<T>(other); }
  Field_Ref& operator+=(std::int64_t change) {
    return *this = wrap(static_cast<std::uint64_t>(change));
  }
  Field_Ref& operator-=(std::int64_t change) {
    return *this = wrap(std::uint64_t{0} - static_cast<std::uint64_t>(change));
  }

 private:
  // Unsigned arithmetic wraps for every change; a signed sum could overflow before the cut.
  T wrap(std::uint64_t change) const {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(
        static_cast<std::uint64_t>(static_cast<T>(*this)) + change));
  }
  std::uint8_t* p_;
};

// One entry of a record's field table.
struct Field_Info {
  const char* name;
  std::size_t offset;
  std::size_t size;  // bytes taken, the length byte of a string included
  char kind;         // 's' string, 'i' signed, 'u' unsigned, 'f' flag
};

template <std::size_t Size>
class Record {
 public:
  static constexpr std::size_t Record_Size = Size;

  std::span<std::uint8_t, Size> Bytes() { return bytes_; }
  std::span<const std::uint8_t, Size> Bytes() const { return bytes_; }
  bool operator==(const Record& other) const = default;

 protected:
  std::string load_string(std::size_t offset, std::size_t capacity) const {
    std::size_t length = std::min<std::size_t>(bytes_[offset], capacity);
    return std::string(reinterpret_cast<const char*>(&bytes_[offset + 1]), length);
  }
  void store_string(std::size_t offset, std::size_t capacity, std::string_view text) {
    std::size_t length = std::min(text.size(), capacity);
    bytes_[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(&bytes_[offset + 1], text.data(), length);
  }
  template <typename T>
  T load(std::size_t offset) const {
    return Load_Little_Endian<T>(&bytes_[offset]);
  }
  template <typename T>
  Field_Ref<T> ref(std::size_t offset) {
    return Field_Ref<T>(&bytes_[offset]);
  }

 private:
  std::array<std::uint8_t, Size> bytes_{};
};

// Puts onto `target` what `current` changed since `base`, leaving everything else of `target` as
// it is: a named field that differs in any byte is copied whole (a number is never half one value
// and half another), any other byte alone. So a record another program changed meanwhile keeps
// that change unless this one changed the same field.
template <typename R>
void Apply_Changes(R& target, const R& base, const R& current) {
  std::array<bool, R::Record_Size> named{};
  const auto changed = [&](std::size_t offset, std::size_t size) {
    for (std::size_t i = offset; i < offset + size; ++i)
      if (base.Bytes()[i] != current.Bytes()[i]) return true;
    return false;
  };
  const auto copy = [&](std::size_t offset, std::size_t size) {
    std::copy_n(current.Bytes().begin() + offset, size, target.Bytes().begin() + offset);
  };
  for (const Field_Info& field : R::Fields) {
    for (std::size_t i = field.offset; i < field.offset + field.size; ++i)
      named[i] = true;
    if (changed(field.offset, field.size)) copy(field.offset, field.size);
  }
  for (std::size_t i = 0; i < R::Record_Size; ++i)
    if (!named[i] && changed(i, 1)) copy(i, 1);
}

template <typename T>
constexpr char Field_Kind() {
  if constexpr (std::is_same_v<T, bool>) return 'f';
  return std::is_signed_v<T> ? 'i' : 'u';
}

}  // namespace murk

// Accessor generators for the field tables.
#define MURK_STRING_FIELD(offset, name, capacity) \
  std::string name() const {                      \
    return load_string(offset, capacity);         \
  }                                               \
  void set_##name(std::string_view text) {        \
    store_string(offset, capacity, text);         \
  }
#define MURK_NUMBER_FIELD(offset, type, name) \
  type name() const {                         \
    return load<type>(offset);                \
  }                                           \
  ::murk::Field_Ref<type> name() {            \
    return ref<type>(offset);                 \
  }
#define MURK_FLAG_FIELD(offset, name)          \
  bool name() const {                          \
    return load<std::uint8_t>(offset) != 0;    \
  }                                            \
  void set_##name(bool value) {                \
    ref<std::uint8_t>(offset) = value ? 1 : 0; \
  }

#define MURK_STRING_INFO(offset, name, capacity) {#name, offset, (capacity) + 1, 's'},
#define MURK_NUMBER_INFO(offset, type, name) \
  {#name, offset, sizeof(type), ::murk::Field_Kind<type>()},
#define MURK_FLAG_INFO(offset, name) {#name, offset, 1, 'f'},
