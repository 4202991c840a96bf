// A shared library opened when it is first needed instead of at program start, so that a run
// that never uses it pays none of its loading, relocation and page-fault cost. The owner binds
// the functions it calls into typed pointers once, right after opening; a library that cannot
// be opened, or lacks a function, is reported with one fixed text naming the library and the
// package that provides it.
#pragma once

#include <memory>
#include <stdexcept>

namespace duetto::engine {

// The names that make up the text of a library that cannot be loaded:
// "<Purpose>: the <Kind> <File> could not be loaded (<detail>). Install the package <Package>."
struct LazyLibraryNames {
  const char* File;     // what dlopen opens, e.g. "libcairo.so.2"
  const char* Kind;     // e.g. "graphics library"
  const char* Package;  // the Debian package that installs File
  const char* Purpose;  // what cannot be done without it, e.g. "Shapes cannot be drawn"
};

// A library that could not be opened or lacks a function. Distinct from other runtime errors so
// that code which falls back on a bad input (an unreadable font, say) still reports it.
class LibraryUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LazyLibrary {
 public:
  // Opens the library; throws LibraryUnavailable when it cannot be opened.
  explicit LazyLibrary(const LazyLibraryNames& names);

  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Looks `symbol` up into `function`; throws LibraryUnavailable when the library lacks it.
  template <typename TFunction>
  void Bind(TFunction& function, const char* symbol) const {
    function = reinterpret_cast<TFunction>(Symbol(symbol));
  }

 private:
  struct Closer {
    void operator()(void* handle) const;
  };

  void* Symbol(const char* symbol) const;
  [[noreturn]] void Fail(const char* detail) const;

  LazyLibraryNames names_;
  std::unique_ptr<void, Closer> handle_;
};

}  // namespace duetto::engine

// The name a C function of a renaming library (ICU appends its version) is exported under, as
// the library's headers spell it: DUETTO_EXPORTED_NAME(u_foldCase) is "u_foldCase_72".
#define DUETTO_EXPORTED_NAME(name) DUETTO_EXPORTED_NAME_TEXT(name)
#define DUETTO_EXPORTED_NAME_TEXT(name) #name
