#include "app/core/ini_file.h"

#include <stdexcept>

namespace duetto::workbook {
TIniFile::TIniFile(std::filesystem::path f) : file_(std::move(f)) {}
TIniFile TIniFile::FromText(std::string_view) { return TIniFile(); }
bool TIniFile::SectionExists(std::string_view) const { return false; }
bool TIniFile::ValueExists(std::string_view, std::string_view) const { return false; }
std::string TIniFile::ReadString(std::string_view, std::string_view, std::string_view d) const { return std::string(d); }
int TIniFile::ReadInteger(std::string_view, std::string_view, int d) const { return d; }
void TIniFile::WriteString(std::string_view, std::string_view, std::string_view) {}
void TIniFile::WriteInteger(std::string_view, std::string_view, long long) {}
std::string TIniFile::Text() const { return {}; }
void TIniFile::Save() const { throw std::logic_error("not yet implemented"); }
}  // namespace duetto::workbook
