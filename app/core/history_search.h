// Searching the past meetings' answers. The answers are read once into memory, folded
// (search_fold.h) and laid end to end in one text; a query scans that text for its rarest-
// looking (longest) word and checks the others inside each answer it lands in. An answer
// matches when it holds every word of the query; each of its lines holding a word is a hit.
// The files stay the record: the index is rebuilt from them whenever the history changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/history_store.h"
#include "app/core/search_fold.h"

namespace duetto::workbook {

struct SearchHit {
  std::string folderName;  // the meeting
  HistoryDate date;
  int question = 0;  // 1-based
  std::string questionText;
  int line = 0;                  // 0-based line of the answer
  std::string lineText;          // the line as stored (UTF-8)
  std::vector<TextRange> marks;  // byte ranges of lineText that matched, in order
};

class HistoryIndex {
 public:
  // Reads every readable meeting of `history`; unreadable ones are skipped.
  static HistoryIndex Build(const HistoryStore& history);

  void Add(const PastMeeting& meeting);

  std::size_t meetingCount() const { return meetings_.size(); }

  // Hits newest meeting first, then by question and line. At most `limit` hits. An empty
  // query (no words) finds nothing.
  std::vector<SearchHit> Search(std::string_view query, std::size_t limit = 1000) const;

 private:
  struct MeetingRecord {
    std::string folderName;
    HistoryDate date;
    int sequence = 1;
    std::vector<std::string> questions;
  };
  struct AnswerRecord {
    std::size_t meeting = 0;  // index into meetings_
    int question = 0;
    std::size_t start = 0;  // of its folded text in corpus_
    std::size_t end = 0;
    std::string text;  // as stored
  };

  std::vector<MeetingRecord> meetings_;
  std::vector<AnswerRecord> answers_;
  std::string corpus_;  // folded answers, each followed by a '\0'
};

}  // namespace duetto::workbook
