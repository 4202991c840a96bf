// The system clock and date formatting.
#include "engine/services.h"

#include <stdexcept>

namespace duetto::engine {

TLocalDateTime TSystemClock::Now() const { throw std::logic_error("not implemented yet"); }

std::u16string FormatDateTime(std::u16string_view, const TLocalDateTime&, const TFormatSettings&) {
  throw std::logic_error("not implemented yet");
}

}  // namespace duetto::engine
