/*
 * Opens a shared library through dlopen, resolves its symbols through dlsym, and reports each
 * failure as a LibraryUnavailable naming purpose, file and package.
 */
#include "engine/lazy_library.h"

#include <dlfcn.h>

#include <string>

namespace duetto::engine {

// RTLD_NOW resolves every symbol at open, so an unresolvable dependency fails here, not at a later
// call.
LazyLibrary::LazyLibrary(const LazyLibraryNames& names)
    : names_(names), handle_(dlopen(names.File, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) Fail(dlerror());
}

void LazyLibrary::Closer::operator()(void* handle) const { dlclose(handle); }

void* LazyLibrary::Symbol(const char* symbol) const {
  dlerror();  // a symbol may legitimately be null; only a pending error text marks a miss
  void* address = dlsym(handle_.get(), symbol);
  if (!address) Fail(dlerror());
  return address;
}

void LazyLibrary::Fail(const char* detail) const {
  // A null detail is written as "unknown error".
  throw LibraryUnavailable(std::string(names_.Purpose) + ": the " + names_.Kind + " " + names_.File +
                           " could not be loaded (" + (detail ? detail : "unknown error") +
                           "). Install the package " + names_.Package + ".");
}

}  // namespace duetto::engine
