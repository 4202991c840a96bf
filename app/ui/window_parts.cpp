// The banner, the line, the fonts and the white background the windows share.
#include "app/ui/window_parts.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

#include "app/ui/accessibility.h"

namespace duetto::ui {

QLabel* makeBanner(QWidget* parent, const char* picture, int height) {
  // QIcon finds the "@2x" file beside the named one and hands out the sharper one.
  const QIcon icon(QString::fromLatin1(picture));
  const QSize size = QPixmap(QString::fromLatin1(picture)).size();
  auto* banner =
      new DecorativePicture([icon, size](qreal ratio, int) { return icon.pixmap(size, ratio); }, parent);
  banner->setObjectName(QStringLiteral("banner"));
  banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  banner->setFixedHeight(height);
  banner->setMinimumWidth(1);  // the picture may be wider than the window; it is clipped
  banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPalette palette = banner->palette();
  palette.setColor(QPalette::Window, Qt::white);  // the artwork's own colour at its right end
  banner->setPalette(palette);
  banner->setAutoFillBackground(true);
  return banner;
}

QFrame* makeLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(2);
  return line;
}

QFont makeFont(const char* family, double pointSize, bool bold) {
  constexpr double kDesignDesktopPoints = 10;
  const double desktop = QGuiApplication::font().pointSizeF();
  const double scale = desktop > kDesignDesktopPoints ? desktop / kDesignDesktopPoints : 1.0;
  QFont font(QString::fromLatin1(family));
  font.setPointSizeF(pointSize * scale);
  font.setBold(bold);
  return font;
}

void makeWhite(QWidget* widget) {
  widget->setBackgroundRole(QPalette::Base);
  widget->setForegroundRole(QPalette::Text);
  widget->setAutoFillBackground(true);
}

void fitButton(QPushButton* button, int width, int height) {
  button->setMinimumSize(QSize(width, height).expandedTo(button->sizeHint()));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void fixDialogSize(QDialog* dialog, QSize designSize) {
  QSize size = designSize.expandedTo(dialog->sizeHint());
  if (QLayout* layout = dialog->layout(); layout != nullptr && layout->hasHeightForWidth()) {
    size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));  // wrapped texts
  }
  dialog->setFixedSize(size);
}

TextPanel::TextPanel(QLabel* label, int minHeight, int maxLines, QWidget* parent)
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

void TextPanel::FitText() {
  const QMargins margins = label_->contentsMargins();
  const int limit = std::max(
      minHeight_, label_->fontMetrics().lineSpacing() * maxLines_ + margins.top() + margins.bottom());
  const int needed = label_->heightForWidth(width());
  setFixedHeight(std::clamp(needed, minHeight_, limit));
}

void TextPanel::resizeEvent(QResizeEvent* event) {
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
