/*
 * Checks the resolver against the fonts installed on the test machine. Faces in the substitute
 * table must resolve to their Liberation families, both by name and through QFontInfo. Other faces
 * must resolve to some non-empty installed family. DialogUnits conversions must match values
 * worked out by hand for base units of 6 by 13.
 */
#include "ui/qt/font_resolver.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace ordilan::qt {
namespace {

TEST(FontResolver, DefinitionFacesResolveToInstalledFamilies) {
  struct Case {
    std::string_view face;
    const char* family;
  };
  static const Case kCases[] = {
      {"Arial", "Liberation Sans"},       {"arial ", "Liberation Sans"},
      {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
      {"Arial Black", "Liberation Sans"},
  };
  for (const Case& c : kCases) {
    // Covers case and padding too: "arial " is trimmed and matched to "Arial".
    EXPECT_EQ(ResolvedFamily(c.face), QString::fromLatin1(c.family)) << c.face;
    QFont font = ResolveFont({.face = c.face, .point_size = 9});
    // Compares against what Qt actually loads, not only the family name chosen.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << c.face;
  }
  // Faces without a substitute are matched by fontconfig to something installed.
  for (std::string_view face : {"MS Sans Serif", "", "No Such Face At All"}) {
    QString family = ResolvedFamily(face);
    EXPECT_FALSE(family.isEmpty()) << face;
    // The family chosen by name must be the one the built font really gets.
    EXPECT_EQ(QFontInfo(ResolveFont({.face = face})).family(), family) << face;
  }
  EXPECT_EQ(ResolveFont({.face = "Arial Black"}).weight(), QFont::Black);
  EXPECT_EQ(ResolveFont({}).pointSize(), kDefaultPointSize);
}

TEST(FontResolver, CourierIsMonospacedAndDrawsDistinctGlyphs) {
  QFont mono = ResolveFont({.face = "Courier New", .point_size = 10});
  QFontMetrics metrics(mono);
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")));

  // Without real fonts every glyph is the same box; two letters must paint differently.
  auto draw = [&](QChar letter) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(mono);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(letter));
    return image;
  };
  EXPECT_NE(draw(QLatin1Char('A')), draw(QLatin1Char('g')));
}

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
  DialogUnits units(6, 13);  // the classic 8-point dialog font
  EXPECT_EQ(units.ToPixelsX(4), 6);
  EXPECT_EQ(units.ToPixelsY(8), 13);
  // 234 * 6 / 4 = 351 exactly, and ToUnitsX gives back 351 * 4 / 6 = 234.
  EXPECT_EQ(units.ToPixelsX(234), 351);
  EXPECT_EQ(units.ToPixelsY(164), 267);  // 266.5 rounds away from zero
  EXPECT_EQ(units.ToPixelsX(-2), -3);
  EXPECT_EQ(units.ToUnitsX(351), 234);
  // x is 59 * 6 / 4 = 88.5, so 89; y is 32 * 13 / 8 = 52; width is 253.5, so 254; height is 162.5,
  // so 163.
  EXPECT_EQ(units.ToPixels(59, 32, 169, 100), QRect(89, 52, 254, 163));

  DialogUnits measured(ResolveFont({}));
  QFontMetrics metrics(ResolveFont({}));
  EXPECT_EQ(measured.base_height(), metrics.height());
  EXPECT_GT(measured.base_width(), 2);
  // The base width is a per-letter width, so it stays below the line height.
  EXPECT_LT(measured.base_width(), measured.base_height());
  DialogUnits bigger(ResolveFont({.face = "Arial", .point_size = 14}));
  EXPECT_GT(bigger.ToPixelsX(100), DialogUnits(ResolveFont({.face = "Arial"})).ToPixelsX(100));
}

}  // namespace
}  // namespace ordilan::qt
