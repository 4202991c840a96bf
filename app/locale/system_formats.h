// The system's date and time formats for duetto-agenda, as the desktop program reads them, with
// the toolkit loaded only when the table does not hold the locale.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/services.h"

namespace duetto::locale_formats {

// The module that reads the formats through the toolkit (toolkit_formats_module.cpp), and its
// entry point: void duettoToolkitSystemFormats(engine::TFormatSettings*).
inline constexpr const char* kToolkitModuleName = "duetto-agenda-locale.so";
inline constexpr const char* kToolkitModuleEntry = "duettoToolkitSystemFormats";

// The toolkit's formats through the module `module`; nothing, and `*problem` says why, when it
// cannot be loaded. The module and the toolkit stay loaded to the end of the process: the
// toolkit does not support being unloaded.
std::optional<engine::TFormatSettings> toolkitSystemFormatSettings(const std::filesystem::path& module,
                                                                   std::string* problem);

// The formats of the locale LC_ALL, LC_TIME or LANG names: from the table when it holds the
// name, else from the first of `modules` that loads. When none does, the C locale's formats,
// and `*problem` says what could not be read.
engine::TFormatSettings systemFormatSettings(std::span<const std::filesystem::path> modules,
                                             std::string* problem);

}  // namespace duetto::locale_formats
