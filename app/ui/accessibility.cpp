// Accessible names, hidden decoration, announced status texts, Ctrl+Tab out of an editor and
// the contrast arithmetic of WCAG 2.1.
#include "app/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace duetto::ui {
namespace {

double linearChannel(double value) {
  // Turns an sRGB channel (0..1) into linear light. Values up to 0.04045 lie on a straight
  // segment; above it, 0.5 becomes ((0.555) / 1.055)^2.4, about 0.214.
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// A share of 0 gives `from` and 1 gives `to`, rounded per channel. For example, grey 128 towards
// black at 0.25 gives 128 - 32 = 96. Alpha is dropped: the result is opaque.
QColor mix(const QColor& from, const QColor& to, double share) {
  const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

// A translucent colour as it shows on an opaque background.
QColor onBackground(const QColor& colour, const QColor& background) {
  // Alpha 1 returns the colour itself and alpha 0 the background; the result is always opaque, so
  // its contrast can be measured.
  const QColor rgb = colour.toRgb();
  const double alpha = rgb.alphaF();
  const auto channel = [alpha](double front, double back) { return front * alpha + back * (1 - alpha); };
  const QColor back = background.toRgb();
  return QColor::fromRgbF(static_cast<float>(channel(rgb.redF(), back.redF())),
                          static_cast<float>(channel(rgb.greenF(), back.greenF())),
                          static_cast<float>(channel(rgb.blueF(), back.blueF())));
}

// The decoration's accessible side: a picture in an invisible state, which screen readers
// skip, with no name to read.
class DecorationAccessible final : public QAccessibleWidget {
 public:
  explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
  // Invisible and not focusable, so screen readers skip the picture and never stop on it.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    state.focusable = false;
    return state;
  }
  QString text(QAccessible::Text) const override { return {}; }
};

// Matched by class name, and only for widgets, since the interface needs a QWidget.
QAccessibleInterface* decorationFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("duetto::ui::DecorativePicture") && object != nullptr &&
      object->isWidgetType()) {
    return new DecorationAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

class CtrlTabFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only key presses with Ctrl are taken. Plain Tab returns false, so the editor still inserts a
    // tab character.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Tab) {
      focusNext(widget, !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
    // Ctrl+Shift+Tab may arrive as Backtab rather than as Tab with Shift; both move backwards.
    // Either way the key is consumed so the editor does not see it.
    if (key->key() == Qt::Key_Backtab) {
      focusNext(widget, false);
      return true;
    }
    return false;
  }

 private:
  // Walks the focus chain until it meets a widget in the same window that is visible, enabled and
  // accepts Tab focus. If the walk comes back to `from`, none qualifies and the focus stays put.
  static void focusNext(QWidget* from, bool forward) {
    QWidget* next = from;
    do {
      next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    } while (next != from && !(next->isVisibleTo(from->window()) && next->isEnabled() &&
                               (next->focusPolicy() & Qt::TabFocus) && next->window() == from->window()));
    if (next != from) {
      // Marks the change as made by keyboard, so the new widget shows its focus frame.
      from->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
  }
};

}  // namespace

// The channel weights sum to 1: white gives 1 and black gives 0.
double relativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
         0.0722 * linearChannel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The lighter luminance goes on top: white on black gives 1.05 / 0.05 = 21, and a colour against
  // itself gives 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Grey 128 on white reaches only about 3.95:1, so it moves towards black. Step 7 gives 119 (about
// 4.48:1); step 8 gives 118 (about 4.54:1), which is returned.
QColor readableColour(const QColor& wanted, const QColor& background, double minRatio) {
  if (contrastRatio(wanted, background) >= minRatio) return wanted.toRgb();
  const QColor extreme = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                             ? QColor(Qt::black)
                             : QColor(Qt::white);
  // The contrast grows steadily on the way to the extreme; the first step that is enough wins.
  for (int step = 1; step <= 100; ++step) {
    const QColor candidate = mix(wanted.toRgb(), extreme, step / 100.0);
    if (contrastRatio(candidate, background) >= minRatio) return candidate;
  }
  // Reached only when not even the extreme meets minRatio; the extreme is still the most contrast
  // on offer.
  return extreme;
}

QPalette readablePalette(const QPalette& palette) {
  QPalette readable = palette;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor base = palette.color(group, QPalette::Base);
    const QColor highlightedText = palette.color(group, QPalette::HighlightedText);
    // The highlight is checked against the text drawn on it and set only when it changed, so
    // unchanged palettes compare equal in applyReadablePalette.
    const QColor highlight = readableColour(palette.color(group, QPalette::Highlight), highlightedText);
    if (highlight != palette.color(group, QPalette::Highlight))
      readable.setColor(group, QPalette::Highlight, highlight);
    for (const QPalette::ColorRole role : {QPalette::PlaceholderText, QPalette::Link}) {
      // Placeholder and link colours may be translucent, so they are measured as they show on the
      // base. When too faint, they are replaced by an opaque readable colour.
      const QColor shown = onBackground(palette.color(group, role), base);
      if (contrastRatio(shown, base) < kNormalTextContrast)
        readable.setColor(group, role, readableColour(shown, base));
    }
  }
  return readable;
}

void applyReadablePalette() {
  const QPalette current = QApplication::palette();
  const QPalette readable = readablePalette(current);
  // setPalette raises ApplicationPaletteChange, which DuettoApplication::event answers by calling
  // this again. On that call the palette is already readable, so nothing is set and the loop ends.
  if (readable != current) QApplication::setPalette(readable);
}

void setAccessible(QWidget* widget, const QString& name, const QString& description) {
  // Only values that differ are set.
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
  if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

void setStatusText(QLabel* label, const QString& shown, const QString& spoken) {
  label->setText(shown);
  // Repeating the same spoken text sets nothing, so an unchanged status is not announced again.
  if (label->accessibleName() == spoken) return;
  label->setAccessibleName(spoken);  // sends the name change that makes the reader speak
}

// The filter is a child of the editor and is deleted with it.
void letCtrlTabLeave(QPlainTextEdit* editor) { editor->installEventFilter(new CtrlTabFilter(editor)); }

DecorativePicture::DecorativePicture(Source source, QWidget* parent)
    : QLabel(parent), source_(std::move(source)) {
  // Installs the decoration factory once per process, on the first picture built.
  static const bool installed = [] {
    QAccessible::installFactory(decorationFactory);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("picture"));
  setFocusPolicy(Qt::NoFocus);
  UpdatePixmap();
}

void DecorativePicture::showEvent(QShowEvent* event) {
  UpdatePixmap();
  QLabel::showEvent(event);
}

void DecorativePicture::paintEvent(QPaintEvent* event) {
  UpdatePixmap();  // a window moved to a screen of another scale gets the picture for it
  QLabel::paintEvent(event);
}

void DecorativePicture::UpdatePixmap() {
  const qreal ratio = devicePixelRatioF();
  // Renders only when the ratio or the height changed. The initial 0 and -1 make the first call
  // render, and with no source nothing is drawn.
  if ((ratio == shownRatio_ && height() == shownHeight_) || !source_) return;
  shownRatio_ = ratio;
  shownHeight_ = height();
  setPixmap(source_(ratio, height()));
}

}  // namespace duetto::ui
