// A shared library opened at run time, with every call its table lists or
// none: a machine without it runs all but what needs it.
//
// A table lists its calls once, by the names the library declares:
//
//   #define QRV_EXAMPLE_CALLS(CALL) CALL(ex_open) CALL(ex_close)
//   struct ExampleCalls { QRV_EXAMPLE_CALLS(QRV_CALL_POINTER) };
//
//   open_library<ExampleCalls>("libexample.so.1", [](auto& library, auto& find) {
//     return true QRV_EXAMPLE_CALLS(QRV_FIND_CALL);
//   });
#pragma once

#include <memory>
#include <optional>
#include <type_traits>

namespace qrv {

// A member of a table: the call `name` as the library declares it.
#define QRV_CALL_POINTER(name) decltype(&::name) name = nullptr;
// Inside a table's lookup: `&& find(library.name, "name")`.
#define QRV_FIND_CALL(name) &&find(library.name, #name)

// The handle of a shared library opened at run time; closed with it.
class LibraryHandle {
 public:
  // nullptr when `soname` cannot be opened.
  static std::unique_ptr<LibraryHandle> open(const char* soname);
  ~LibraryHandle();
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;

  // The address of `name` in the library; nullptr when it has none.
  void* address_of(const char* name) const;

 private:
  explicit LibraryHandle(void* handle) : handle_(handle) {}
  void* handle_;
};

// A library's table of calls, with the library they are in: open while
// the table is in use.
template <typename Table>
struct LoadedLibrary : Table {
  std::unique_ptr<LibraryHandle> handle;
};

// `soname` opened with every call of Table, or nothing when the library or
// one of its calls is missing. `lookup(table, find)` calls
// find(table.call, "call") for each call and joins the results with &&.
template <typename Table, typename Lookup>
std::optional<LoadedLibrary<Table>> open_library(const char* soname, Lookup lookup) {
  std::unique_ptr<LibraryHandle> handle = LibraryHandle::open(soname);
  if (handle == nullptr) return std::nullopt;
  LoadedLibrary<Table> library{Table{}, std::move(handle)};
  const auto find = [&opened = *library.handle](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(opened.address_of(name));
    return call != nullptr;
  };
  if (!lookup(static_cast<Table&>(library), find)) return std::nullopt;
  return library;
}

}  // namespace qrv
