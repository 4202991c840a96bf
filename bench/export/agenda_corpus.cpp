// The corpus's word stream and files; see agenda_corpus.h.
#include "agenda_corpus.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace duetto::bench {

namespace {

// A fixed seed makes every run write the same corpus, so page counts and timings compare across
// runs.
class WordStream {
 public:
  std::uint64_t Next() {
    // Each call adds a fixed step to the state, then mixes its bits into the next value of the
    // sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // `count` words of 2 to 12 lower-case letters, separated by blanks; the first capitalised
  // when asked.
  std::string Words(int count, bool capital) {
    std::string out;
    for (int w = 0; w < count; ++w) {
      if (w) out += ' ';
      const int length = 2 + static_cast<int>(Next() % 11);
      std::uint64_t bits = Next();
      const std::size_t start = out.size();
      // Each letter takes 5 bits of one draw, reduced mod 26; 12 letters use 60 bits, so one draw
      // covers the longest word.
      for (int i = 0; i < length; ++i, bits >>= 5)
        out += static_cast<char>('a' + static_cast<int>((bits & 31) % 26));
      if (w == 0 && capital) out[start] = static_cast<char>(out[start] - 'a' + 'A');
    }
    return out;
  }

 private:
  std::uint64_t state_ = 20240601u;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteAgendaCorpus(int questions, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  WordStream words;
  std::string headings;
  // Headings and answers share one stream, so the order of draws fixes every later text:
  // reordering them changes the corpus.
  for (int q = 1; q <= questions; ++q) {
    // Next() % 5 is 0..4, so a heading has 3 to 7 words.
    const int headingWords = 3 + static_cast<int>(words.Next() % 5);
    headings += "Question " + std::to_string(q) + ". " + words.Words(headingWords, true) + "\r\n";
    std::string answer;
    for (int p = 0; p < 5; ++p) {
      // CR LF separates the paragraphs; none follows the last one.
      if (p) answer += "\r\n";
      // 50 plus 0..20 gives 50 to 70 words per paragraph.
      const int paragraphWords = 50 + static_cast<int>(words.Next() % 21);
      answer += words.Words(paragraphWords, true) + ".";
    }
    WriteFile(folder / ("answer" + std::to_string(q) + "_this.txt"), answer);
  }
  WriteFile(folder / "questions.txt", headings);
  // The settings values are fixed stored text, written as they stand.
  WriteFile(folder / "userSettings.ini",
            "[User]\r\nuserName=c/wWKc2YFUNFmXtG7c1mJw==\r\n"
            "jobTitle=bvYONM2HCUQXzRIygahGblLrHkbtzWYl\r\n"
            "companyName=bvYONM2OCUtH+BU/zYMHS1K5MyOfqGYg\r\n"
            "lineManager=bvYONM2BD0hSuTYng6wBQ0W5MyOfqGYg\r\n"
            "[Settings]\r\nconfirmSave=yes\r\n");
}

}  // namespace duetto::bench
