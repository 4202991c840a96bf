// The banner, the line, the fonts and the white background the windows share.
#include "app/ui/window_parts.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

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

TTextPanel::TTextPanel(QLabel* label, int minHeight, int maxLines, QWidget* parent)
    : QScrollArea(parent), label_(label), minHeight_(minHeight), maxLines_(maxLines) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::NoFocus);  // Tab goes past it, as past a plain label
  setWidgetResizable(true);
  label_->setContentsMargins(0, 0, 0, 6);  // the last line never touches what follows
  setWidget(label_);
  makeWhite(this);
  makeWhite(viewport());
  setFixedHeight(minHeight_);
}

void TTextPanel::FitText() {
  const QMargins margins = label_->contentsMargins();
  const int limit = std::max(
      minHeight_, label_->fontMetrics().lineSpacing() * maxLines_ + margins.top() + margins.bottom());
  const int needed = label_->heightForWidth(width());
  setFixedHeight(std::clamp(needed, minHeight_, limit));
}

void TTextPanel::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  FitText();
}

void giveVisibleFocus(QWidget* widget) {
  widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  widget->setFocus(Qt::ShortcutFocusReason);
  widget->update();  // it may have had the focus already, drawn without the frame
}

QString editorText(const QPlainTextEdit* editor) {
  QString text = editor->document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  }
  return text;
}

}  // namespace duetto::ui
