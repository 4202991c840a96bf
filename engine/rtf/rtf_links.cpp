// Hyperlink fields around link tokens.
//
// The finder scans the text as UTF-16; the encoded text is single-byte, so it is widened one
// byte to one code unit and token positions carry over unchanged. Fields are built from the
// positions the finder reports rather than by replacing the token text everywhere: a token
// that occurs twice, or one that is part of a longer token, would otherwise be replaced again
// inside a field that was already written.
#include "engine/rtf/rtf_links.h"

#include <algorithm>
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

// Marks the positions of the encoded text that lie inside an escape ("\\", "\{", "\}", "\~",
// "\'hh", "\uN" with its "?" or "\'hh" stand-in): a field must not begin or end there, or the
// escape's backslash would take the field's brace for a character.
std::vector<bool> InsideEscapes(std::string_view encoded) {
  std::vector<bool> inside(encoded.size() + 1, false);
  auto hexEscape = [&](std::size_t at) {
    return at + 1 < encoded.size() && encoded[at] == '\\' && encoded[at + 1] == '\''
               ? std::min(at + 4, encoded.size())
               : at;
  };
  for (std::size_t i = 0; i < encoded.size();) {
    if (encoded[i] != '\\') {
      ++i;
      continue;
    }
    std::size_t end = std::min(i + 2, encoded.size());
    if (const std::size_t hex = hexEscape(i); hex != i) {
      end = hex;
    } else if (i + 1 < encoded.size() && encoded[i + 1] == 'u') {
      std::size_t k = i + 2;
      if (k < encoded.size() && encoded[k] == '-') ++k;
      const std::size_t digits = k;
      while (k < encoded.size() && encoded[k] >= '0' && encoded[k] <= '9') ++k;
      if (k > digits) {
        if (const std::size_t hex2 = hexEscape(k); hex2 != k) {
          end = hex2;
        } else {
          end = std::min(k + 1, encoded.size());  // the one-character stand-in
        }
      }
    }
    for (std::size_t k = i + 1; k < end; ++k) inside[k] = true;
    i = end;
  }
  return inside;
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

  // A token that begins inside an escape (a mail name reaching back over the digits of
  // "\\'3F", a drive letter that is the "~" of "\\~") starts after it, and is kept only if the
  // finder still takes what is left for the whole of one token; one that ends inside an
  // escape ends before it.
  const std::vector<bool> inside = InsideEscapes(encoded);
  std::vector<TokenSpan> kept;
  for (TokenSpan span : spans) {
    std::size_t start = span.start, end = span.start + span.length;
    while (start < end && inside[start]) ++start;
    while (end > start && inside[end]) --end;
    if (end <= start) continue;
    if (start != span.start || end != span.start + span.length) {
      const std::u16string_view rest = std::u16string_view(wide).substr(start, end - start);
      int at = 0;
      if (finder(rest, at) != rest || at != 1) continue;
    }
    kept.push_back({start, end - start});
  }
  spans = std::move(kept);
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
