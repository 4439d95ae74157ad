#include "report/placeable_metafile.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ordilan {
namespace {

// Record functions of the subset written.
enum MetaFunction : std::uint16_t {
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaSetBkMode = 0x0102,
  kMetaSelectObject = 0x012D,
  kMetaSetTextAlign = 0x012E,
  kMetaDeleteObject = 0x01F0,
  kMetaRestoreDc = 0x0127,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaIntersectClipRect = 0x0416,
  kMetaRectangle = 0x041B,
  kMetaTextOut = 0x0521,
};

constexpr int kFaceNameLimit = 32;  // bytes of a font record's face name, its zero included
constexpr int kPenWidth = 10;
constexpr int kFontSlot = 2;
constexpr int kObjectSlots = 3;

class RecordWriter {
 public:
  void Record(MetaFunction function, std::initializer_list<int> words) {
    std::vector<std::uint16_t> params;
    for (int word : words) params.push_back(static_cast<std::uint16_t>(word));
    Record(function, params);
  }
  void Record(MetaFunction function, const std::vector<std::uint16_t>& params) {
    const std::uint32_t size = static_cast<std::uint32_t>(3 + params.size());
    max_record_ = std::max(max_record_, size);
    Word(size & 0xFFFF);
    Word(size >> 16);
    Word(function);
    for (std::uint16_t word : params) Word(word);
  }
  // A created object takes the lowest free slot of the object table: the page's pen and brush
  // hold slots 0 and 1 for the whole page, and a text's font is created, selected, used and
  // deleted at once, so it always lands in slot 2.
  void UseFont(const std::vector<std::uint16_t>& params) {
    Record(kMetaCreateFontIndirect, params);
    Record(kMetaSelectObject, {kFontSlot});
  }
  void DropFont() { Record(kMetaDeleteObject, {kFontSlot}); }

  const std::string& bytes() const { return bytes_; }
  std::uint32_t max_record() const { return max_record_; }

 private:
  void Word(std::uint16_t word) {
    bytes_.push_back(static_cast<char>(word & 0xFF));
    bytes_.push_back(static_cast<char>(word >> 8));
  }
  std::string bytes_;
  std::uint32_t max_record_ = 0;
};

// Bytes packed two to a little-endian word, padded with a zero byte to an even length.
void AppendBytes(std::vector<std::uint16_t>& words, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
    words.push_back(static_cast<std::uint16_t>(low | (high << 8)));
  }
}

std::vector<std::uint16_t> FontRecord(const FontSpec& font) {
  // Height in logical units, negative: the character height without the internal leading.
  const int height = -(std::max(font.points, 1) * kMetafileUnitsPerInch / 72);
  const int weight = (font.style & kFontBold) != 0 ? 700 : 400;
  const int italic = (font.style & kFontItalic) != 0 ? 1 : 0;
  const int underline = (font.style & kFontUnderline) != 0 ? 1 : 0;
  std::vector<std::uint16_t> words = {static_cast<std::uint16_t>(height),
                                      0,
                                      0,
                                      0,
                                      static_cast<std::uint16_t>(weight),
                                      static_cast<std::uint16_t>(italic | (underline << 8)),
                                      0,   // strike-out, ANSI character set
                                      0,   // output and clip precision
                                      0};  // quality, pitch and family
  std::string face = font.name.substr(0, kFaceNameLimit - 1);
  face.push_back('\0');
  AppendBytes(words, face);
  return words;
}

void WriteCommand(RecordWriter& out, const DrawCommand& command, int x0, int y0) {
  const Place& p = command.place;
  const int x = x0 + p.x;
  const int y = y0 + p.y;
  switch (command.kind) {
    case DrawKind::kText: {
      if (command.text.empty()) return;
      out.UseFont(FontRecord(command.font));
      const std::string_view text = std::string_view(command.text).substr(0, 0x7FFF);
      std::vector<std::uint16_t> params = {static_cast<std::uint16_t>(text.size())};
      AppendBytes(params, text);
      params.push_back(static_cast<std::uint16_t>(y));
      params.push_back(static_cast<std::uint16_t>(x));
      out.Record(kMetaTextOut, params);
      out.DropFont();
      return;
    }
    case DrawKind::kLine:
      out.Record(kMetaMoveTo, {y, x});
      out.Record(kMetaLineTo, {y + std::max(p.height, 0), x + std::max(p.width, 0)});
      return;
    case DrawKind::kBox:
    case DrawKind::kImage:
      if (p.width == kAutoSize || p.height == kAutoSize) return;
      out.Record(kMetaRectangle, {y + p.height, x + p.width, y, x});
      return;
  }
}

}  // namespace

std::string EncodePlaceableMetafile(const Page& page) {
  RecordWriter records;
  records.Record(kMetaSetWindowOrg, {0, 0});
  records.Record(kMetaSetWindowExt, {page.height, page.width});
  records.Record(kMetaSetBkMode, {1});     // transparent text background
  records.Record(kMetaSetTextAlign, {0});  // text placed by its top-left corner
  // A black pen and a hollow brush for lines and frames, kept for the whole page.
  records.Record(kMetaCreatePenIndirect, {0, kPenWidth, 0, 0, 0});
  records.Record(kMetaSelectObject, {0});
  records.Record(kMetaCreateBrushIndirect, {1, 0, 0, 0});
  records.Record(kMetaSelectObject, {1});
  for (const PlacedDrawing& placed : page.drawings) {
    records.Record(kMetaSaveDc, {});
    const int right = placed.x + placed.drawing.width();
    const int bottom = placed.y + placed.drawing.height();
    records.Record(kMetaIntersectClipRect, {bottom, right, placed.y, placed.x});
    for (const DrawCommand& command : placed.drawing.commands()) {
      WriteCommand(records, command, placed.x, placed.y);
    }
    records.Record(kMetaRestoreDc, {-1});
  }
  records.Record(kMetaEof, {});

  // Placeable header (11 words, the last the checksum), then the metafile header (9 words).
  std::vector<std::uint16_t> header = {static_cast<std::uint16_t>(kPlaceableKey & 0xFFFF),
                                       static_cast<std::uint16_t>(kPlaceableKey >> 16),
                                       0,  // handle
                                       0,
                                       0,
                                       static_cast<std::uint16_t>(page.width),
                                       static_cast<std::uint16_t>(page.height),
                                       kMetafileUnitsPerInch,
                                       0,
                                       0};
  std::uint16_t checksum = 0;
  for (std::uint16_t word : header) checksum ^= word;
  header.push_back(checksum);
  const std::uint32_t total_words = static_cast<std::uint32_t>(9 + records.bytes().size() / 2);
  const std::vector<std::uint16_t> metafile_header = {
      1,  // in memory
      9,  // header words
      0x0300,
      static_cast<std::uint16_t>(total_words & 0xFFFF),
      static_cast<std::uint16_t>(total_words >> 16),
      kObjectSlots,
      static_cast<std::uint16_t>(records.max_record() & 0xFFFF),
      static_cast<std::uint16_t>(records.max_record() >> 16),
      0};
  std::string file;
  for (const std::vector<std::uint16_t>* words : {&std::as_const(header), &metafile_header}) {
    for (std::uint16_t word : *words) {
      file.push_back(static_cast<char>(word & 0xFF));
      file.push_back(static_cast<char>(word >> 8));
    }
  }
  return file + records.bytes();
}

std::string PreviewPageFiles::Store(const Page& page) {
  std::string name = page_name ? page_name(page.number) : std::string();
  bool reserved = false;
  if (name.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/VELXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    name = pattern;
    reserved = true;
  }
  if (!ReplaceFileContents(name, EncodePlaceableMetafile(page), steps_)) {
    if (reserved) unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace ordilan
