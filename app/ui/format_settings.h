// The system's date and time formats in the engine's pattern letters, read once from the
// desktop's locale. The About box's build line and the agenda's date both use them.
#pragma once

#include <QLocale>
#include <QString>

#include <string>

#include "engine/services.h"

namespace duetto::ui {

// Turns a date or time pattern of the toolkit (d M y, h H m s z, AP ap A a, t, '...')
// into the engine's letters (d m y, h n s z, ampm am/pm, "..."). The time zone ('t') has no
// engine letter and is left out together with the spaces before it and the brackets around
// it; literal text is quoted.
std::u16string enginePattern(const QString& toolkitPattern);

// The short and long date and time formats, the month and day names and the AM/PM texts of
// `locale`; "/" and ":" stay the separators, so patterns keep their own punctuation.
engine::TFormatSettings formatSettingsOf(const QLocale& locale);

// formatSettingsOf(QLocale::system()).
engine::TFormatSettings systemFormatSettings();

}  // namespace duetto::ui
