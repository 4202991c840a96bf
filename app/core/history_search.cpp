// The in-memory search over the past meetings' answers.

#include "app/core/history_search.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace duetto::workbook {

// Meetings that List marks unreadable are not loaded at all; Load can still throw when a folder
// changed after it was listed, hence the catch.
HistoryIndex HistoryIndex::Build(const HistoryStore& history) {
  HistoryIndex index;
  for (const HistoryEntry& entry : history.List()) {
    if (!entry.readable) continue;
    try {
      index.Add(history.Load(entry.folderName));
    } catch (const std::exception&) {
      // Damaged since it was listed: skipped like any unreadable meeting.
    }
  }
  return index;
}

void HistoryIndex::Add(const PastMeeting& meeting) {
  MeetingRecord record;
  record.folderName = meeting.folderName;
  record.date = meeting.date;
  // The sequence is read after the first '-' at or after position 10, where the date ends:
  // "2026-03-05-3" gives 3, while "2026-03-05" has no dash there and keeps 1. It only orders
  // meetings of the same day in Search.
  if (const std::size_t dash = meeting.folderName.find('-', 10); dash != std::string::npos) {
    record.sequence = std::atoi(meeting.folderName.c_str() + dash + 1);
  }
  record.questions = meeting.questions;
  meetings_.push_back(std::move(record));
  for (std::size_t i = 0; i < meeting.answers.size(); ++i) {
    // Empty answers take no room in corpus_. Answers are appended in order, so answers_ stays
    // sorted by start, which the upper_bound in Search relies on.
    if (meeting.answers[i].empty()) continue;
    AnswerRecord answer;
    answer.meeting = meetings_.size() - 1;
    answer.question = static_cast<int>(i + 1);
    answer.start = corpus_.size();
    corpus_ += foldForSearch(meeting.answers[i]);
    answer.end = corpus_.size();
    // The '\0' after each answer keeps a word that holds no '\0' from matching across two answers.
    corpus_ += '\0';
    answer.text = meeting.answers[i];
    answers_.push_back(std::move(answer));
  }
}

std::vector<SearchHit> HistoryIndex::Search(std::string_view query, std::size_t limit) const {
  std::vector<SearchHit> hits;
  std::vector<std::string> words = searchWords(query);
  if (words.empty() || answers_.empty()) return hits;
  // The longest word is the likeliest to be rare: it leads the scan.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

  std::vector<std::size_t> matching;  // answers holding every word
  const std::boyer_moore_horspool_searcher lead(words[0].begin(), words[0].end());
  auto from = corpus_.begin();
  while (true) {
    const auto found = std::search(from, corpus_.end(), lead);
    if (found == corpus_.end()) break;
    // upper_bound finds the first answer starting after the match; the one before it holds the
    // match, since the first answer starts at 0.
    const std::size_t at = static_cast<std::size_t>(found - corpus_.begin());
    // The answer holding that position.
    const auto answer =
        std::upper_bound(answers_.begin(), answers_.end(), at,
                         [](std::size_t pos, const AnswerRecord& a) { return pos < a.start; }) -
        1;
    const std::string_view text(corpus_.data() + answer->start, answer->end - answer->start);
    bool all = true;
    // The other words need only appear somewhere in the same answer, in any order and on any line.
    for (std::size_t w = 1; w < words.size() && all; ++w) all = text.find(words[w]) != std::string_view::npos;
    if (all) matching.push_back(static_cast<std::size_t>(answer - answers_.begin()));
    // Resuming at the answer's end tests each answer once, however often the lead word occurs in
    // it.
    from = corpus_.begin() + static_cast<std::ptrdiff_t>(answer->end);
  }

  // Newest meeting first, then question order.
  std::sort(matching.begin(), matching.end(), [this](std::size_t a, std::size_t b) {
    const MeetingRecord& ma = meetings_[answers_[a].meeting];
    const MeetingRecord& mb = meetings_[answers_[b].meeting];
    const auto ka = std::make_tuple(ma.date.year, ma.date.month, ma.date.day, ma.sequence);
    const auto kb = std::make_tuple(mb.date.year, mb.date.month, mb.date.day, mb.sequence);
    // Tuples compare field by field: a later date wins, and on the same day the higher sequence,
    // so 2026-03-05-2 comes before 2026-03-05.
    if (ka != kb) return ka > kb;
    return answers_[a].question < answers_[b].question;
  });

  std::vector<std::uint32_t> origins;
  for (std::size_t index : matching) {
    const AnswerRecord& answer = answers_[index];
    const MeetingRecord& meeting = meetings_[answer.meeting];
    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart <= answer.text.size()) {
      std::size_t lineEnd = answer.text.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = answer.text.size();
      const std::string_view line(answer.text.data() + lineStart, lineEnd - lineStart);
      // The line is folded again on its own; origins, filled alongside, lets originalRange turn
      // folded offsets back into byte ranges of the stored line.
      const std::string folded = foldForSearch(line, &origins);
      std::vector<TextRange> marks;
      for (const std::string& word : words) {
        for (std::size_t at = folded.find(word); at != std::string::npos;
             at = folded.find(word, at + word.size())) {
          // A line is a hit when any word occurs in it, not every word; matches of one word resume
          // after each other and so never overlap.
          marks.push_back(originalRange(origins, at, at + word.size()));
        }
      }
      if (!marks.empty()) {
        std::sort(marks.begin(), marks.end(),
                  [](const TextRange& a, const TextRange& b) { return a.begin < b.begin; });
        SearchHit hit;
        hit.folderName = meeting.folderName;
        hit.date = meeting.date;
        hit.question = answer.question;
        const std::size_t q = static_cast<std::size_t>(answer.question - 1);
        hit.questionText = q < meeting.questions.size() ? meeting.questions[q] : std::string();
        hit.line = lineNumber;
        hit.lineText = std::string(line);
        hit.marks = std::move(marks);
        hits.push_back(std::move(hit));
        // The limit counts lines, not answers, so it may stop in the middle of an answer.
        if (hits.size() >= limit) return hits;
      }
      if (lineEnd == answer.text.size()) break;
      lineStart = lineEnd + 1;
      ++lineNumber;
    }
  }
  return hits;
}

}  // namespace duetto::workbook
