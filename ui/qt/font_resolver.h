#pragma once
// Fonts named by window definitions (Arial, Courier New, MS Sans Serif, Arial Black, ...) are
// resolved to families installed here, and dialog units are turned into pixels through the
// resolved font's metrics, as the definitions' places were laid out for.
//
// Arial, Courier New and Times New Roman go to the metric-compatible Liberation families so that
// text fills the space the definitions give it; any other face is left to fontconfig's matching.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string_view>

namespace ordilan::qt {

struct FontRequest {
  std::string_view face;  // empty: the dialog default, MS Sans Serif
  int point_size = 0;     // 0: 8 points
  int weight = 0;         // 100 to 900 as in the definitions; 0: normal (400)
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
};

inline constexpr std::string_view kDefaultFace = "MS Sans Serif";
inline constexpr int kDefaultPointSize = 8;

// The installed family a face resolves to ("Arial" -> "Liberation Sans").
QString ResolvedFamily(std::string_view face);
QFont ResolveFont(const FontRequest& request);

// Pixels per 4 horizontal and per 8 vertical dialog units: the average width of the Latin letters
// and the height of the font, as the host's dialogs measure them.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int base_width, int base_height)
      : base_width_(base_width), base_height_(base_height) {}

  int base_width() const { return base_width_; }
  int base_height() const { return base_height_; }

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  int ToUnitsX(int pixels) const;
  int ToUnitsY(int pixels) const;
  QRect ToPixels(int x, int y, int width, int height) const;
  QSize ToPixels(int width, int height) const;

 private:
  int base_width_;
  int base_height_;
};

}  // namespace ordilan::qt
