// ordilan-art: draws the program's pictures (the window skins, the logos and the button icons)
// into PNG files.
// The pictures in assets/ are made by this program; run it again after changing a design:
//
//   build/bin/ordilan-art assets
//
// Everything is drawn at four times the dialog-unit size of the control that shows it (icons at
// a size their buttons scale down), with 4x4 supersampling, so that the pictures stay crisp when
// the windows scale them down at 1x and 2x.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

Color Mix(const Color& x, const Color& y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Color Hex(std::uint32_t rgb, double alpha = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

const Color kClear{0, 0, 0, 0};

// A picture of premultiplied colours, opaque black until painted unless it starts on `ground`.
class Canvas {
 public:
  Canvas(int width, int height, Color ground = {})
      : width_(width), height_(height), pixels_(width * height, ground) {}
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints `paint(x, y)` where `inside(x, y)` holds, with 4x4 samples per pixel for soft edges.
  template <typename Inside, typename Paint>
  void Fill(Inside inside, Paint paint) {
    constexpr int kSamples = 4;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
          }
        }
        if (hits == 0) continue;
        Color c = paint(x + 0.5, y + 0.5);
        c.a *= static_cast<double>(hits) / (kSamples * kSamples);
        Blend(x, y, c);
      }
    }
  }

  bool WritePng(const std::string& path) const;

  // The part of this picture at (x, y), `width` x `height` pixels.
  Canvas Crop(int x, int y, int width, int height) const {
    Canvas part(width, height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const int sx = std::clamp(x + column, 0, width_ - 1);
        const int sy = std::clamp(y + row, 0, height_ - 1);
        part.pixels_[row * width + column] = pixels_[sy * width_ + sx];
      }
    }
    return part;
  }

 private:
  void Blend(int x, int y, const Color& c) {
    Color& d = pixels_[y * width_ + x];
    d.r = c.r * c.a + d.r * (1 - c.a);
    d.g = c.g * c.a + d.g * (1 - c.a);
    d.b = c.b * c.a + d.b * (1 - c.a);
    d.a = c.a + d.a * (1 - c.a);
  }

  int width_;
  int height_;
  std::vector<Color> pixels_;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBigEndian(png, static_cast<std::uint32_t>(crc));
}

bool Canvas::WritePng(const std::string& path) const {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height_) * (width_ * 4 + 1));
  for (int y = 0; y < height_; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width_; ++x) {
      const Color& c = pixels_[y * width_ + x];
      const auto channel = [&](double premultiplied) {
        const double straight = c.a > 0 ? premultiplied / c.a : 0;
        return static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0, 1.0) * 255));
      };
      raw.push_back(channel(c.r));
      raw.push_back(channel(c.g));
      raw.push_back(channel(c.b));
      raw.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(c.a, 0.0, 1.0) * 255)));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    return false;
  }
  packed.resize(packed_size);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width_));
  PutBigEndian(header, static_cast<std::uint32_t>(height_));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

// ---- Shapes ---------------------------------------------------------------------------------

auto Everywhere() {
  return [](double, double) { return true; };
}

auto RoundedRect(double x0, double y0, double x1, double y1, double radius) {
  return [=](double x, double y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

auto Ring(double cx, double cy, double outer, double inner) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}

auto Disc(double cx, double cy, double radius) { return Ring(cx, cy, radius, 0); }

// A band between two parallel lines x + y = a and x + y = b (a diagonal sheen).
auto Diagonal(double a, double b) {
  return [=](double x, double y) { return x + y >= a && x + y <= b; };
}

// A thick line segment with round ends.
auto Stroke(double x0, double y0, double x1, double y1, double half_width) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= half_width * half_width;
  };
}

auto Frame(double x0, double y0, double x1, double y1, double radius, double width) {
  return [=](double x, double y) {
    return RoundedRect(x0, y0, x1, y1, radius)(x, y) &&
           !RoundedRect(x0 + width, y0 + width, x1 - width, y1 - width, radius - width)(x, y);
  };
}

auto Solid(Color c) {
  return [=](double, double) { return c; };
}

auto Vertical(Color top, Color bottom, double y0, double y1) {
  return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

auto Slanted(Color from, Color to, double w, double h) {
  return [=](double x, double y) { return Mix(from, to, (x / w + y / h) / 2); };
}

// An almond: where two discs overlap, `half_width` by `half_height` about (cx, cy).
auto Almond(double cx, double cy, double half_width, double half_height) {
  const double radius = (half_width * half_width / half_height + half_height) / 2;
  const double offset = radius - half_height;
  return [=](double x, double y) {
    return Disc(cx, cy + offset, radius)(x, y) && Disc(cx, cy - offset, radius)(x, y);
  };
}

// ---- The palette: night blue to sea green, with warm gold accents -----------------------------

const Color kNight = Hex(0x14233b);
const Color kDeep = Hex(0x1f4e6b);
const Color kSea = Hex(0x2f8f8a);
const Color kMist = Hex(0xd8ece8);
const Color kGold = Hex(0xf2b53c);
const Color kAmber = Hex(0xc9781e);
const Color kCream = Hex(0xfff4d6);

constexpr double kScale = 4;  // pixels per dialog unit in the pictures

// The main window's skin (235 x 164 dialog units): a slanted night-to-sea ground, a light header
// strip under the title, a darker left column for the logos, a sheen, a thin gold frame.
Canvas MainSkin() {
  const double w = 235 * kScale, h = 164 * kScale;
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  c.Fill(Everywhere(), Slanted(kNight, kSea, w, h));
  c.Fill(RoundedRect(0, 0, w, 24 * kScale, 0),
         Vertical(Hex(0xffffff, 0.22), Hex(0xffffff, 0.05), 0, 24 * kScale));
  c.Fill(RoundedRect(0, 24 * kScale, 56 * kScale, h, 0), Solid(Hex(0x0b1526, 0.35)));
  c.Fill(Diagonal(w * 0.55, w * 0.70), Solid(Hex(0xffffff, 0.06)));
  c.Fill(Diagonal(w * 0.74, w * 0.78), Solid(Hex(0xffffff, 0.05)));
  for (int i = 0; i < 5; ++i) {
    c.Fill(Disc((8 + i * 10) * kScale, (150 - i * 6) * kScale, (3 + i) * kScale * 0.8),
           Solid(Hex(0xf2b53c, 0.10 + 0.03 * i)));
  }
  c.Fill(Frame(1, 1, w - 1, h - 1, 6 * kScale, 1.2 * kScale), Solid(Hex(0xf2b53c, 0.85)));
  c.Fill(RoundedRect(58 * kScale, 23 * kScale, 232 * kScale, 23.6 * kScale, 0),
         Solid(Hex(0xf2b53c, 0.6)));
  return c;
}

// The update form's skin (211 x 132 dialog units): lighter, so that prompts read on it.
Canvas FormSkin() {
  const double w = 211 * kScale, h = 132 * kScale;
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  c.Fill(Everywhere(), Slanted(kMist, Hex(0x9fd0c8), w, h));
  c.Fill(RoundedRect(0, 0, w, 16 * kScale, 0), Vertical(kDeep, kSea, 0, 16 * kScale));
  c.Fill(Diagonal(w * 0.9, w * 1.05), Solid(Hex(0xffffff, 0.25)));
  c.Fill(RoundedRect(0, 15.4 * kScale, w, 16 * kScale, 0), Solid(kGold));
  c.Fill(Frame(1, 1, w - 1, h - 1, 4 * kScale, 1 * kScale), Solid(Hex(0x1f4e6b, 0.8)));
  return c;
}

// A "Q" made of a gold ring and a tail, on a soft sea-green disc (45 x 36 dialog units).
void DrawQ(Canvas& c, double cx, double cy, double r) {
  c.Fill(Disc(cx, cy, r * 1.18), Solid(Hex(0x2f8f8a, 0.35)));
  c.Fill(Ring(cx, cy, r, r * 0.68), Vertical(kCream, kAmber, cy - r, cy + r));
  c.Fill(Stroke(cx + r * 0.35, cy + r * 0.35, cx + r * 1.05, cy + r * 1.05, r * 0.16),
         Vertical(kGold, kAmber, cy, cy + r * 1.1));
  c.Fill(Disc(cx - r * 0.35, cy - r * 0.5, r * 0.12), Solid(Hex(0xffffff, 0.7)));
}

// A logo at (x, y) dialog units of the main window lies on the skin: its ground is the skin's own
// pixels there (the skin control starts 2 units left of the window), so it needs no transparency.
Canvas OnMainSkin(double x, double y, double width, double height) {
  return MainSkin().Crop(static_cast<int>((x + 2) * kScale), static_cast<int>(y * kScale),
                         static_cast<int>(width * kScale), static_cast<int>(height * kScale));
}

Canvas QLogo() {
  const double w = 45 * kScale, h = 36 * kScale;
  Canvas c = OnMainSkin(6, 74, 45, 36);
  DrawQ(c, w / 2 - 2 * kScale, h / 2 - 1 * kScale, 12 * kScale);
  return c;
}

// A badge with a stack of three coins (55 x 26 dialog units).
void DrawCoins(Canvas& c, double x, double y, double r) {
  for (int i = 0; i < 3; ++i) {
    const double cx = x + i * r * 1.25, cy = y - i * r * 0.35;
    c.Fill(Disc(cx, cy, r), Vertical(kGold, kAmber, cy - r, cy + r));
    c.Fill(Ring(cx, cy, r * 0.78, r * 0.66), Solid(Hex(0xfff4d6, 0.8)));
  }
}

Canvas BadgeLogo() {
  const double w = 55 * kScale, h = 26 * kScale;
  Canvas c = OnMainSkin(0, 117, 55, 26);
  c.Fill(RoundedRect(2 * kScale, 3 * kScale, w - 2 * kScale, h - 3 * kScale, 9 * kScale),
         Vertical(Hex(0x1f4e6b, 0.9), Hex(0x14233b, 0.9), 0, h));
  c.Fill(Frame(2 * kScale, 3 * kScale, w - 2 * kScale, h - 3 * kScale, 9 * kScale, 0.8 * kScale),
         Solid(kGold));
  DrawCoins(c, 17 * kScale, 15 * kScale, 5.2 * kScale);
  return c;
}

// The report footer's logo: printed at 96 pixels per inch, on white paper.
Canvas ReportLogo() {
  Canvas c(120, 36);
  c.Fill(Everywhere(), Solid(Hex(0xffffff)));
  DrawQ(c, 18, 17, 11);
  DrawCoins(c, 48, 22, 7);
  return c;
}

// The print button's icon: a printer with a sheet going in and a printed one coming out, on a
// clear ground, so that it reads on any button face. Bold shapes with dark outlines, because the
// button shows it at about twelve pixels. Drawn on a 16 x 16 grid of 3 pixels (12 dialog units).
Canvas PrinterIcon() {
  constexpr double u = 3;
  Canvas c(static_cast<int>(16 * u), static_cast<int>(16 * u), kClear);
  const Color outline = kNight;
  const Color paper = Hex(0xffffff);
  // The blank sheet standing in the feed at the top.
  c.Fill(RoundedRect(3.5 * u, 0.5 * u, 12.5 * u, 7 * u, 0.6 * u), Solid(outline));
  c.Fill(RoundedRect(4.5 * u, 1.5 * u, 11.5 * u, 7 * u, 0.2 * u), Solid(paper));
  // The body, lit from above, with a gold light.
  c.Fill(RoundedRect(0.5 * u, 5.5 * u, 15.5 * u, 12.5 * u, 1.6 * u), Solid(outline));
  c.Fill(RoundedRect(1.4 * u, 6.4 * u, 14.6 * u, 11.6 * u, 1 * u),
         Vertical(Hex(0x3d7fa3), kDeep, 6.4 * u, 11.6 * u));
  c.Fill(RoundedRect(2 * u, 6.8 * u, 14 * u, 7.6 * u, 0.4 * u), Solid(Hex(0xffffff, 0.35)));
  c.Fill(Disc(12.6 * u, 8.9 * u, 0.9 * u), Solid(kGold));
  // The printed sheet coming out of the slot, with three lines of text.
  c.Fill(RoundedRect(3 * u, 9.5 * u, 13 * u, 15.5 * u, 0.6 * u), Solid(outline));
  c.Fill(RoundedRect(4 * u, 10 * u, 12 * u, 14.6 * u, 0.2 * u), Solid(paper));
  for (int line = 0; line < 3; ++line) {
    const double y = (11.1 + 1.2 * line) * u;
    c.Fill(RoundedRect(5 * u, y, (line == 2 ? 8.5 : 11) * u, y + 0.55 * u, 0.25 * u), Solid(kSea));
  }
  return c;
}

// The password reveal button's icon: an open eye, drawn as the printer is (16 x 16 grid of 3
// pixels, clear ground, dark outline).
Canvas EyeIcon() {
  constexpr double u = 3, centre = 8 * u;
  Canvas c(static_cast<int>(16 * u), static_cast<int>(16 * u), kClear);
  c.Fill(Almond(centre, centre, 7.8 * u, 5 * u), Solid(kNight));
  const auto white = Almond(centre, centre, 6.4 * u, 3.7 * u);
  c.Fill(white, Solid(Hex(0xffffff)));
  c.Fill([=](double x, double y) { return white(x, y) && Disc(centre, centre, 3.4 * u)(x, y); },
         Vertical(Hex(0x3d9f98), kDeep, centre - 3.4 * u, centre + 3.4 * u));
  c.Fill(Disc(centre, centre, 1.6 * u), Solid(kNight));
  c.Fill(Disc(centre + 1 * u, centre - 1 * u, 0.7 * u), Solid(Hex(0xffffff, 0.9)));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ordilan-art FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct Picture {
    const char* name;
    Canvas (*draw)();
  };
  const Picture pictures[] = {
      {"skin.png", MainSkin},        {"form-skin.png", FormSkin},     {"logo-q.png", QLogo},
      {"logo-badge.png", BadgeLogo}, {"report-logo.png", ReportLogo}, {"printer.png", PrinterIcon},
      {"eye.png", EyeIcon},
  };
  bool ok = true;
  for (const Picture& picture : pictures) {
    const std::string path = folder + "/" + picture.name;
    const bool written = picture.draw().WritePng(path);
    std::printf("%s %s\n", written ? "wrote" : "could not write", path.c_str());
    ok = ok && written;
  }
  return ok ? 0 : 1;
}
