// The system's formats: the generated table first, the toolkit through a module for the rest.
#include "app/locale/system_formats.h"

#include <dlfcn.h>

#include <cstdlib>

#include "app/locale/locale_name.h"
#include "app/locale/locale_table.h"

namespace duetto::locale_formats {

std::optional<engine::TFormatSettings> toolkitSystemFormatSettings(const std::filesystem::path& module,
                                                                   std::string* problem) {
  // Never closed: see the header.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror reports why the module or its dependencies failed to load.
  if (!handle) {
    if (problem) *problem = dlerror();
    return std::nullopt;
  }
  using TEntry = void (*)(engine::TFormatSettings*);
  // The handle stays open even when the entry point is missing.
  const auto entry = reinterpret_cast<TEntry>(dlsym(handle, kToolkitModuleEntry));
  if (!entry) {
    if (problem) *problem = dlerror();
    return std::nullopt;
  }
  engine::TFormatSettings settings;
  entry(&settings);
  return settings;
}

engine::TFormatSettings systemFormatSettings(std::span<const std::filesystem::path> modules,
                                             std::string* problem) {
  // The lambda captures nothing, so it converts to the plain function pointer timeLocaleName
  // takes.
  const std::string name =
      timeLocaleName([](const char* variable) -> const char* { return std::getenv(variable); });
  // When the table holds the name, no module is loaded at all.
  if (auto settings = tableFormatSettings(name)) return std::move(*settings);
  // This starting text explains the failure when `modules` is empty. Each module that fails
  // overwrites it, so the reported reason is that of the last module tried.
  std::string why = "no " + std::string(kToolkitModuleName);
  for (const std::filesystem::path& module : modules) {
    if (auto settings = toolkitSystemFormatSettings(module, &why)) return std::move(*settings);
  }
  if (problem)
    *problem = "the date and time formats of the locale \"" + name + "\" could not be read (" + why + ")";
  // The table's C record, or default-built settings if the table lacks it.
  return tableFormatSettings("C").value_or(engine::TFormatSettings{});
}

}  // namespace duetto::locale_formats
