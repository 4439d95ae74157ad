/*
 * Turns a definition's face name into an installed Qt font and measures dialog units from it. The
 * face is trimmed of spaces, with empty meaning MS Sans Serif, then matched case-insensitively
 * against a small substitute table. A substitute counts only if its family is installed; otherwise
 * Qt's own matching picks the family. DialogUnits takes its base width and height from the font's
 * metrics and converts both ways, rounding halves away from zero.
 */
#include "ui/qt/font_resolver.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ui/qt/ansi_text.h"

namespace ordilan::qt {
namespace {

struct FaceSubstitute {
  std::string_view face;
  std::string_view family;
  int weight;  // forced weight, 0 to keep the requested one
};

// Faces with a metric-compatible family, or whose name carries a weight.
constexpr std::array<FaceSubstitute, 7> kSubstitutes = {{
    {"Arial", "Liberation Sans", 0},
    {"Helvetica", "Liberation Sans", 0},
    {"Arial Black", "Liberation Sans", 900},
    {"Courier New", "Liberation Mono", 0},
    {"Courier", "Liberation Mono", 0},
    {"Times New Roman", "Liberation Serif", 0},
    {"Times", "Liberation Serif", 0},
}};

bool SameFace(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

const FaceSubstitute* FindSubstitute(std::string_view face) {
  for (const FaceSubstitute& s : kSubstitutes) {
    if (SameFace(s.face, face)) return &s;
  }
  return nullptr;
}

std::string_view TrimFace(std::string_view face) {
  while (!face.empty() && face.back() == ' ') face.remove_suffix(1);
  while (!face.empty() && face.front() == ' ') face.remove_prefix(1);
  // An empty or all-space face becomes kDefaultFace.
  return face.empty() ? kDefaultFace : face;
}

// Whether an installed family is present; the substitutes fall back to fontconfig without it.
bool FamilyInstalled(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

}  // namespace

QString ResolvedFamily(std::string_view face) {
  face = TrimFace(face);
  if (const FaceSubstitute* s = FindSubstitute(face)) {
    QString family =
        QString::fromLatin1(s->family.data(), static_cast<qsizetype>(s->family.size()));
    if (FamilyInstalled(family)) return family;
  }
  // QFontInfo gives the family Qt actually matched for the request, not the name that was asked
  // for.
  QFont probe(AnsiToQString(face));
  return QFontInfo(probe).family();
}

QFont ResolveFont(const FontRequest& request) {
  std::string_view face = TrimFace(request.face);
  QFont font(ResolvedFamily(face));
  font.setPointSize(request.point_size > 0 ? request.point_size : kDefaultPointSize);
  int weight = request.weight > 0 ? request.weight : 400;
  // A substitute's forced weight beats the request: "Arial Black" always gets 900.
  if (const FaceSubstitute* s = FindSubstitute(face); s && s->weight > 0) weight = s->weight;
  // Weights outside 100 to 900 are clamped; 1000 becomes 900.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  font.setItalic(request.italic);
  font.setUnderline(request.underline);
  font.setStrikeOut(request.strike_out);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

namespace {

// Multiply and divide with rounding half away from zero, as the host's dialog mapping does.
int MulDivRounded(int value, int numerator, int denominator) {
  // A zero denominator yields 0 instead of dividing by zero.
  if (denominator == 0) return 0;
  double exact = static_cast<double>(value) * numerator / denominator;
  // lround rounds halves away from zero: 164 * 13 / 8 = 266.5 gives 267, and -1 * 6 / 4 = -1.5
  // gives -2.
  return static_cast<int>(std::lround(exact));
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int letters_width = metrics.horizontalAdvance(kLetters);
  // letters_width / 26 is the average advance of two letters, and (x + 1) / 2 halves it, rounding
  // up: a 312-pixel run gives 312 / 26 = 12, then 13 / 2 = 6.
  base_width_ = std::max(1, (letters_width / 26 + 1) / 2);
  base_height_ = std::max(1, metrics.height());
}

// Four horizontal units are base_width_ pixels: with a base width of 6, 234 units are 234 * 6 / 4
// = 351 pixels.
int DialogUnits::ToPixelsX(int units) const { return MulDivRounded(units, base_width_, 4); }
int DialogUnits::ToPixelsY(int units) const { return MulDivRounded(units, base_height_, 8); }
int DialogUnits::ToUnitsX(int pixels) const { return MulDivRounded(pixels, 4, base_width_); }
int DialogUnits::ToUnitsY(int pixels) const { return MulDivRounded(pixels, 8, base_height_); }

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QSize DialogUnits::ToPixels(int width, int height) const {
  return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace ordilan::qt
