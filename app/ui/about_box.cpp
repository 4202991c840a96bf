// The About box: picture at the left, the program's texts at the right, one OK button.
#include "app/ui/about_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include "app/core/web_links.h"
#include "app/ui/accessibility.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {
namespace {

// Width of the picture column in pixels; ShowDataFolder also uses it to work out the text width of
// the right column (450 - 164 - 34 = 252).
constexpr int kPictureWidth = 164;
// The box's size, passed to fixDialogSize once at construction and again on every show.
constexpr QSize kDesignSize(450, 340);
const QColor kTextGrey(128, 128, 128);  // the box's texts, where the palette lets them read well
// The link's starting colour; ApplyColours passes it through readableColour against the palette's
// base before use.
const QColor kLinkNavy(0, 0, 128);

// Every text of the box is plain text, so a name, version or notice is shown exactly as given and
// never read as markup. The object name is how ApplyColours finds the "visit" label, which has no
// member.
QLabel* makeText(QWidget* parent, const char* name, int pointSize, bool bold) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(makeFont("Tahoma", pointSize, bold));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The web address as assistive technology sees it: a link, pressed as a click would.
class UrlAccessible final : public QAccessibleWidget {
 public:
  // Registering linkActivated as a controlling signal makes assistive technology treat the label
  // as a control, not static text.
  explicit UrlAccessible(UrlLabel* label) : QAccessibleWidget(label, QAccessible::Link) {
    addControllingSignal(QStringLiteral("linkActivated(QString)"));
  }
  // The spoken name is the label's text, the web address itself; every other kind of text comes
  // from the base class.
  QString text(QAccessible::Text kind) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    if (kind == QAccessible::Name) return label->text();
    return QAccessibleWidget::text(kind);
  }
  // The press action comes first, ahead of the base class's actions.
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  // Pressing runs the same onClick as a mouse click or Enter; with no onClick set, pressing does
  // nothing. Other action names go to the base class.
  void doAction(const QString& name) override {
    auto* label = static_cast<UrlLabel*>(widget());
    if (name == pressAction()) {
      if (label->onClick) label->onClick();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// Qt asks each installed factory with the object's class name; returning null for any other class
// leaves those objects to the other factories.
QAccessibleInterface* urlFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("duetto::ui::UrlLabel") && object != nullptr) {
    return new UrlAccessible(static_cast<UrlLabel*>(object));
  }
  return nullptr;
}

}  // namespace

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent) {
  // The function-local static installs the factory once per process, on the first UrlLabel built,
  // however many labels follow.
  static const bool installed = [] {
    QAccessible::installFactory(urlFactory);
    return true;
  }();
  (void)installed;
  setCursor(Qt::PointingHandCursor);
  // StrongFocus lets both Tab and a click give it the focus, which the Enter and Space handling
  // and the focus frame depend on.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleDescription(QStringLiteral("Opens the web site in your browser"));
}

void UrlLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Return, Enter and Space follow the link only when onClick is set; any other key, or no
  // handler, falls through to QLabel.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onClick) {
    onClick();
    return;
  }
  QLabel::keyPressEvent(event);
}

// The focus frame around the text, drawn whenever the link has the focus.
void UrlLabel::paintEvent(QPaintEvent* event) {
  // The text is painted first, so the focus frame is drawn over it rather than hidden under it.
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // Giving the style the background colour lets it choose a frame that shows on it.
  option.backgroundColor = palette().color(backgroundRole());
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Only a left-button release inside the label counts, so pressing, dragging off and releasing
  // elsewhere opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
    onClick();
  }
}

QPixmap TAboutBox::drawPicture(int width, int height, qreal ratio) {
  // The pixmap has width x ratio by height x ratio physical pixels; with the device pixel ratio
  // set, the painter works in logical units. For example, 164 x 340 at ratio 2 gives a 328 x 680
  // pixmap drawn with 164 x 340 coordinates.
  QPixmap picture(QSize(width, height) * ratio);
  picture.setDevicePixelRatio(ratio);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // The banners' deep blue, fading towards the bottom, with the two overlapping rings.
  QLinearGradient band(0, 0, 0, height);
  band.setColorAt(0.0, QColor(0x12, 0x3a, 0x6b));
  band.setColorAt(0.55, QColor(0x1f, 0x6f, 0xa8));
  band.setColorAt(1.0, QColor(0xb9, 0xd6, 0xec));
  p.fillRect(picture.rect(), band);
  // With width 164 the radius is about 36.1 and the first centre about 62.2 from the left. The
  // second ring sits 1.1 r (about 39.7) to the right, less than the 72.2 of two radii, so the
  // rings overlap.
  const double r = width * 0.22;
  const QPointF centre(width / 2.0 - r * 0.55, height * 0.22);
  // No brush: the rings are outlines only, with pens about width / 28 (about 5.9) wide.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 230), width / 28.0));
  p.drawEllipse(centre, r, r);
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), width / 28.0));
  p.drawEllipse(centre + QPointF(r * 1.1, 0), r, r);
  return picture;
}

TAboutBox::TAboutBox(const workbook::AboutTexts& texts, std::filesystem::path programFile,
                     engine::TFormatSettings formats, engine::ILauncher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      programFile_(std::move(programFile)),
      formats_(std::move(formats)),
      launcher_(launcher) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QString::fromUtf8(workbook::kAboutCaption.data(),
                                   static_cast<qsizetype>(workbook::kAboutCaption.size())));
  makeWhite(this);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* picture = new DecorativePicture(
      [](qreal ratio, int height) { return drawPicture(kPictureWidth, std::max(height, 340), ratio); }, this);
  picture->setFixedWidth(kPictureWidth);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(picture);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(16, 18, 14, 12);
  right->setSpacing(4);
  appName_ = makeText(this, "appName", 10, true);
  appName_->setText(qs(texts.appName));
  version_ = makeText(this, "version", 10, false);
  version_->setText(qs(texts.version));
  // Left empty here; showEvent fills it on each show.
  build_ = makeText(this, "Build", 8, false);
  right->addWidget(appName_);
  right->addWidget(version_);
  right->addWidget(build_);
  right->addSpacing(10);
  right->addWidget(makeLine(this));
  right->addSpacing(10);
  auto* visit = makeText(this, "visit", 8, false);
  visit->setText(qs(workbook::kVisitWebSiteText));
  right->addWidget(visit);

  url_ = new UrlLabel(this);
  url_->setObjectName(QStringLiteral("url"));
  url_->setFont(makeFont("Tahoma", 8));
  url_->setTextFormat(Qt::PlainText);
  url_->setText(qs(texts.webAddress));
  url_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // the hand only over the text
  workbook::WebAddresses sites = workbook::defaultWebAddresses();
  // A copy of the default addresses with the maker's address replaced by the one shown, so the
  // link opens the home page of that address. The URL is computed once here and captured by value.
  sites.maker = texts.webAddress;
  // The lambda captures this for launcher_; url_ is a child of the box and is destroyed with it.
  url_->onClick = [this, homePage = workbook::webLinkUrl(workbook::WebLink::kHomePage, sites)] {
    workbook::openQuietly(launcher_, homePage);
  };
  right->addWidget(url_, 0, Qt::AlignLeft);
  right->addSpacing(10);
  legal_ = makeText(this, "legalNotice", 8, false);
  legal_->setText(qs(texts.legalNotice));
  legal_->setWordWrap(true);
  right->addWidget(legal_);
  right->addSpacing(10);
  dataCaption_ = makeText(this, "dataCaption", 8, false);
  dataCaption_->setText(QStringLiteral("Your data files are kept in:"));
  // Caption and folder stay hidden until ShowDataFolder gets a non-empty path.
  dataCaption_->hide();
  right->addWidget(dataCaption_);
  dataFolder_ = makeText(this, "dataFolder", 8, false);
  // Selectable with the mouse, so the path can be copied.
  dataFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  dataFolder_->hide();
  right->addWidget(dataFolder_);
  // The stretch takes up spare height, pushing OK to the bottom.
  right->addStretch(1);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("btnOK"));
  fitButton(ok_);
  // As the default button, Enter in the box presses OK.
  ok_->setDefault(true);
  right->addWidget(ok_, 0, Qt::AlignRight);
  layout->addLayout(right, 1);
  // Called only after every label exists. changeEvent waits for ok_, which is set just before
  // this, so it does not recolour half-built labels.
  ApplyColours();
  // 450 x 340, or larger where a large desktop font needs it.
  fixDialogSize(this, kDesignSize);

  // OK is also the cancel button: Escape (QDialog::reject) closes the box like OK does.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// Grey texts and a navy link on the base colour, each moved just far enough towards black (or,
// on a dark palette, white) to read well.
void TAboutBox::ApplyColours() {
  const QColor base = palette().color(QPalette::Base);
  // One readable grey serves all the plain texts, worked out once against the current base.
  const QColor grey = readableColour(kTextGrey, base);
  for (QLabel* label : {appName_, version_, build_, legal_, dataCaption_, dataFolder_,
                        findChild<QLabel*>(QStringLiteral("visit"))}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, grey);
    label->setPalette(palette);
  }
  QPalette navy = url_->palette();
  navy.setColor(QPalette::WindowText, readableColour(kLinkNavy, base));
  url_->setPalette(navy);
}

void TAboutBox::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && ok_ != nullptr) ApplyColours();
}

void TAboutBox::ShowDataFolder(const std::filesystem::path& folder) {
  const QString path = QString::fromStdString(folder.string());
  constexpr int kTextWidth = 450 - kPictureWidth - 34;  // the right column inside its margins
  // Elided in the middle to the fixed 252-pixel column width, so both the start of the path and
  // the folder name stay visible; the tooltip keeps the whole path.
  dataFolder_->setText(dataFolder_->fontMetrics().elidedText(path, Qt::ElideMiddle, kTextWidth));
  dataFolder_->setToolTip(path);
  // An empty path hides both lines again.
  dataCaption_->setVisible(!path.isEmpty());
  dataFolder_->setVisible(!path.isEmpty());
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Reread on each show, so the line follows the executable's current modification time, written
  // with the system formats given at construction.
  build_->setText(qs(workbook::buildLine(workbook::fileModificationTime(programFile_), formats_)));
  fixDialogSize(this, kDesignSize);  // with the build line and the data folder shown
  QDialog::showEvent(event);
}

}  // namespace duetto::ui
