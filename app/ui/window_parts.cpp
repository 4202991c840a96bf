// The banner, the line, the fonts and the white background the windows share.
#include "app/ui/window_parts.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace duetto::ui {

QLabel* makeBanner(QWidget* parent, const char* picture, int height) {
  auto* banner = new QLabel(parent);
  banner->setObjectName(QStringLiteral("banner"));
  banner->setPixmap(QPixmap(QString::fromLatin1(picture)));
  banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  banner->setFixedHeight(height);
  banner->setMinimumWidth(1);  // the picture may be wider than the window; it is clipped
  banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  makeWhite(banner);
  return banner;
}

QFrame* makeLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(2);
  return line;
}

QFont makeFont(const char* family, int pointSize, bool bold) {
  QFont font(QString::fromLatin1(family), pointSize);
  font.setBold(bold);
  return font;
}

void makeWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QString editorText(const QPlainTextEdit* editor) {
  QString text = editor->document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  }
  return text;
}

}  // namespace duetto::ui
