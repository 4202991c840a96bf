#include "app/core/atomic_file.h"

#include <stdexcept>

namespace duetto::workbook {
void writeFileAtomically(const std::filesystem::path&, std::string_view) { throw std::logic_error("not yet implemented"); }
std::string readWholeFile(const std::filesystem::path&) { throw std::logic_error("not yet implemented"); }
}  // namespace duetto::workbook
