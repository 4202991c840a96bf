// The small documents whose RTF output is kept as golden files, by name. The reader test
// converts the same files and looks for the texts listed here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rtf_test_support.h"

namespace duetto::rtf::testing {

struct GoldenDocument {
  std::string name;
  std::function<void(TestEngine&)> build;   // between BeginDoc and EndDoc
  std::vector<std::string> texts;           // UTF-8: header and footer first, then the body
  std::vector<std::string> links;           // link targets a reader must see
};

inline const std::vector<GoldenDocument>& GoldenDocuments() {
  using namespace duetto::engine;
  static const std::vector<GoldenDocument> documents = {
      {"paragraph",
       [](TestEngine& t) { t.Paragraph(u"Agenda for the meeting"); },
       {"Agenda for the meeting"},
       {}},
      {"two_paragraphs",
       [](TestEngine& t) {
         t.Paragraph(u"First question");
         t.Paragraph(u"Second question");
       },
       {"First question", "Second question"},
       {}},
      {"escapes",
       [](TestEngine& t) { t.Paragraph(u"Back\\slash {braces} caf\u00E9"); },
       {"Back\\slash {braces} caf\xC3\xA9"},
       {}},
      {"links",
       [](TestEngine& t) {
         t.Paragraph(u"Web www.velmora.example and mail anna@velmora.example here");
         t.Paragraph(u"File C:\\notes\\agenda.txt end");
       },
       {"Web www.velmora.example and mail anna@velmora.example here", "File C:\\notes\\agenda.txt end"},
       {"http://www.velmora.example", "mailto:anna@velmora.example", "agenda.txt"}},
      {"header_footer",
       [](TestEngine& t) {
         t.engine.BeginHeader();
         t.Paragraph(u"Header text");
         t.engine.EndHeader();
         t.engine.BeginFooter();
         t.Paragraph(u"Footer text");
         t.engine.EndFooter();
         t.Paragraph(u"Page one");
         t.engine.NewPage();
         t.Paragraph(u"Page two");
         t.engine.NewPage();
         t.Paragraph(u"Page three");
       },
       {"Header text", "Footer text", "Page one", "Page two", "Page three"},
       {}},
      {"footer_rule",
       [](TestEngine& t) {
         t.engine.BeginFooter();
         t.Paragraph(u"Footer www.velmora.example");
         t.engine.Line(0, 1, 170, 1);
         t.engine.EndFooter();
         t.Paragraph(u"Body one");
         t.engine.NewPage();
         t.Paragraph(u"Body two");
       },
       {"Footer www.velmora.example", "Body one", "Body two"},
       {"http://www.velmora.example"}},
      {"shapes",
       [](TestEngine& t) {
         // The metafile form keeps the bitmap fallback's bytes free of any encoder's choices.
         t.engine.ImageSettings().OutputImageFormat = ifBMP;
         t.Paragraph(u"Shapes");
         t.engine.Pen().Color = clNavy;
         t.engine.Brush().Color = clYellow;
         t.engine.Line(0, 10, 50, 10);
         t.engine.Rectangle(0, 15, 10, 20);
         t.engine.RoundRect(15, 15, 25, 20, 2, 2);
         t.engine.Ellipse(30, 15, 40, 20);
         t.engine.Polygon({{0, 25}, {10, 25}, {5, 30}});
         t.engine.PolyLine({{15, 25}, {25, 25}, {20, 30}});
         t.engine.Arc(0, 35, 4, 39, 4, 37, 0, 37);
         t.engine.Chord(5, 35, 9, 39, 9, 37, 5, 37);
         t.engine.Pie(10, 35, 14, 39, 14, 37, 10, 37);
         t.engine.PolyBezier({{15, 35}, {16, 39}, {18, 35}, {19, 39}});
       },
       {"Shapes"},
       {}},
  };
  return documents;
}

// The RTF of one golden document.
inline std::string BuildGolden(const GoldenDocument& document) {
  TestEngine t;
  t.engine.BeginDoc();
  document.build(t);
  t.engine.EndDoc();
  return t.Output();
}

}  // namespace duetto::rtf::testing
