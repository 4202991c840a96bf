// Draws the banner pictures at the top of the program's windows and writes them as JPEG files.
// Not part of the build: run it by hand when the artwork changes, e.g.
//   g++ -std=c++20 -fPIC make_banners.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_banners
//   QT_QPA_PLATFORM=offscreen /tmp/make_banners resources/
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// A deep blue band that fades to white at its right end, so the picture blends into a window
// wider than itself; two overlapping rings (two people, one meeting) and the program's name.
QImage drawBanner(int width, int height, bool withSubtitle) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0.0, QColor(0x12, 0x3a, 0x6b));
  band.setColorAt(0.45, QColor(0x1f, 0x6f, 0xa8));
  band.setColorAt(0.80, QColor(0xb9, 0xd6, 0xec));
  band.setColorAt(1.0, Qt::white);
  p.fillRect(image.rect(), band);

  const double r = height * 0.30;
  const double cy = height / 2.0;
  p.setPen(QPen(QColor(255, 255, 255, 230), height / 16.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(height * 0.55, cy), r, r);
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), height / 16.0));
  p.drawEllipse(QPointF(height * 0.55 + r * 1.1, cy), r, r);

  const int textLeft = static_cast<int>(height * 0.55 + r * 2.4 + height * 0.25);
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(static_cast<int>(height * (withSubtitle ? 0.36 : 0.42)));
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  if (withSubtitle) {
    p.drawText(QRect(textLeft, 0, width, static_cast<int>(height * 0.62)), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Duetto Meetings"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(static_cast<int>(height * 0.20));
    p.setFont(sub);
    p.setPen(QColor(0xdc, 0xe9, 0xf5));
    p.drawText(QRect(textLeft + 2, static_cast<int>(height * 0.64), width, height),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Prepare your one-to-one meetings"));
  } else {
    p.drawText(QRect(textLeft, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Duetto Meetings"));
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') : QString();
  // Each at its size and at twice it ("@2x", for screens at a scale of 2), drawn afresh at
  // that size rather than enlarged, so rings and text stay sharp.
  bool ok = true;
  for (const int scale : {1, 2}) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
    ok = ok &&
         drawBanner(1280 * scale, 60 * scale, true)
             .save(dir + QStringLiteral("banner-main%1.jpg").arg(suffix), "JPEG", 90) &&
         drawBanner(800 * scale, 57 * scale, false)
             .save(dir + QStringLiteral("banner-dialog%1.jpg").arg(suffix), "JPEG", 90);
  }
  return ok ? 0 : 1;
}
