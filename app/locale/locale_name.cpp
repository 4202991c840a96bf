// Splitting locale names the way the desktop toolkit's locale parser does, so that a name
// reaches the same locale in the table as in the toolkit.
#include "app/locale/locale_name.h"

namespace duetto::locale_formats {
namespace {

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool validTag(std::string_view tag) {
  if (tag.empty()) return false;
  for (const char c : tag) {
    if (!isAsciiLetterOrDigit(c)) return false;
  }
  return true;
}

}  // namespace

std::string timeLocaleName(const char* (*getEnvironment)(const char*)) {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = getEnvironment(variable);
    if (value && *value) return value;
  }
  return "C";
}

std::optional<TLocaleTags> splitLocaleName(std::string_view name) {
  enum class TState { Language, Script, Territory, Done };
  TLocaleTags tags;
  TState state = TState::Language;
  while (!name.empty() && state != TState::Done) {
    const std::string_view tag = name.substr(0, name.find_first_of("_-.@"));
    if (!validTag(tag)) break;
    name.remove_prefix(tag.size());
    const bool separator = !name.empty();
    if (separator) name.remove_prefix(1);
    switch (state) {
      case TState::Language:
        if (tag.size() != 2 && tag.size() != 3) return std::nullopt;
        tags.language = tag;
        state = separator ? TState::Script : TState::Done;
        break;
      case TState::Script:
        // Every script code has four letters and no territory code has; a four-letter tag
        // that is no script gives a name the table does not hold, so the toolkit decides.
        if (tag.size() == 4) {
          tags.script = tag;
          state = separator ? TState::Territory : TState::Done;
          break;
        }
        [[fallthrough]];
      case TState::Territory:
        tags.territory = tag;
        state = TState::Done;
        break;
      case TState::Done:
        break;
    }
  }
  if (state == TState::Language) return std::nullopt;
  return tags;
}

std::string canonicalLocaleName(std::string_view name) {
  const std::optional<TLocaleTags> tags = splitLocaleName(name);
  if (!tags) return "C";
  std::string out(tags->language);
  for (const std::string_view tag : {tags->script, tags->territory}) {
    if (!tag.empty()) {
      out += '_';
      out += tag;
    }
  }
  return out;
}

}  // namespace duetto::locale_formats
