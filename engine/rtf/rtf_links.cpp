// Hyperlink fields around link tokens.
//
// The finder scans the text as UTF-16; the encoded text is single-byte, so it is widened one
// byte to one code unit and token positions carry over unchanged. Fields are built from the
// positions the finder reports rather than by replacing the token text everywhere: a token
// that occurs twice, or one that is part of a longer token, would otherwise be replaced again
// inside a field that was already written.
#include "engine/rtf/rtf_links.h"

#include <vector>

#include "codec/cp1252.h"
#include "engine/link_finder.h"
#include "engine/rtf/rtf_text.h"

namespace duetto::rtf {
namespace {

struct TokenSpan {
  std::size_t start;
  std::size_t length;
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(text.substr(at, hit - at));
    out.append(to);
  }
  out.append(text.substr(at));
  return out;
}

void AppendField(std::string& out, std::string_view token, int blue) {
  std::string_view prefix;
  std::string target(token);
  // The finder matches its markers in any letter case, so the scheme test does too: a token
  // such as "HTTP://host" must not become "http://HTTP://host".
  std::string lower(token);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!Contains(lower, "http:") && !Contains(lower, "ftp:") && !Contains(token, "@") &&
      !Contains(token, ":\\")) {
    prefix = "http://";
  } else if (Contains(token, "@")) {
    prefix = "mailto:";
  } else if (Contains(token, ":\\")) {
    // A path: the escaped backslash "\\" must reach the field instruction doubled, or the
    // reader takes it for a switch. The visible text keeps it as it is.
    target = ReplaceAll(token, "\\\\", "\\\\\\\\");
  }
  out += "{\\field{\\*\\fldinst {HYPERLINK \"";
  out += prefix;
  out += target;
  out += "\"}}{\\fldrslt {\\ul\\cf";
  AppendInt(out, blue);
  out += ' ';
  out += token;
  out += "}}}";
}

}  // namespace

std::string LinkifyRtf(std::string_view encoded, TRtfColorRegistry& colors, const TLinkFinder& finder) {
  std::u16string wide(encoded.size(), u'\0');
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const auto byte = static_cast<unsigned char>(encoded[i]);
    wide[i] = byte < 0x80 ? char16_t{byte} : codec::cp1252ToUnicode(byte);
  }

  std::vector<TokenSpan> spans;
  int position = 0;
  while (true) {
    const std::u16string token = finder(wide, position);
    if (token.empty() || token == u"\r\n" || position < 1) break;
    const auto start = static_cast<std::size_t>(position - 1);
    if (start + token.size() > encoded.size()) break;
    if (spans.empty() || start >= spans.back().start + spans.back().length)
      spans.push_back({start, token.size()});
    position += static_cast<int>(token.size()) + 1;
  }
  if (spans.empty()) return std::string(encoded);

  const int blue = colors.Number(0xFF0000);
  std::string out;
  out.reserve(encoded.size() + spans.size() * 96);
  std::size_t at = 0;
  for (const TokenSpan& span : spans) {
    out.append(encoded.substr(at, span.start - at));
    AppendField(out, encoded.substr(span.start, span.length), blue);
    at = span.start + span.length;
  }
  out.append(encoded.substr(at));
  return out;
}

std::string LinkifyRtf(std::string_view encoded, TRtfColorRegistry& colors) {
  if (!engine::MayHoldLink(encoded)) return std::string(encoded);  // nearly every text: no link
  return LinkifyRtf(encoded, colors, [](std::u16string_view text, int& position) {
    return engine::FindNextLink(text, position);
  });
}

}  // namespace duetto::rtf
