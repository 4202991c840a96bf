// duetto-agenda-locale.so: the desktop toolkit's own reading of the system's date and time
// formats. duetto-agenda loads it only for a locale name its table does not hold.
#include "app/locale/system_formats.h"
#include "app/ui/format_settings.h"

extern "C" __attribute__((visibility("default"))) void duettoToolkitSystemFormats(
    duetto::engine::TFormatSettings* out) {
  *out = duetto::ui::systemFormatSettings();
}
