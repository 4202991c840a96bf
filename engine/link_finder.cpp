// The link finder.
#include "engine/link_finder.h"

#include <stdexcept>

namespace duetto::engine {

std::u16string FindNextLink(std::u16string_view, int&) { throw std::logic_error("not implemented yet"); }

}  // namespace duetto::engine
