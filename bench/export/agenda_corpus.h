// The benchmark corpus of the agenda export: N questions, each a heading of three to seven
// words and five paragraphs of 50 to 70 pseudo-random words, from a seeded splitmix64 word
// stream. It is the text the reference PDF writers of the comparison script lay out, so the
// export's cost per page can be set beside theirs; the files are the program's own data folder.
#pragma once

#include <filesystem>

namespace duetto::bench {

// Writes questions.txt, answer<q>_this.txt for q = 1..questions and a default
// userSettings.ini into `folder` (created when missing): Windows-1252 text, CR LF line ends.
void WriteAgendaCorpus(int questions, const std::filesystem::path& folder);

}  // namespace duetto::bench
