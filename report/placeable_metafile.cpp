/*
 * Writes a report page as a placeable metafile and reads one back for a preview.
 * EncodePlaceableMetafile first emits a fixed preamble: the window, the text mode, and a pen and a
 * hollow brush held in object slots 0 and 1. Then, for each placed drawing, it emits a save, a
 * clip to the drawing's rectangle, the drawing's commands offset by its place, and a restore,
 * followed by an end record. The two headers are built last because they carry the total size and
 * the largest record, which RecordWriter tracks. DecodePlaceableMetafile checks both headers,
 * walks the chain of records and feeds PageBuilder, which turns each save–clip–restore group back
 * into a PlacedDrawing. PreviewPageFiles::Store writes the encoded bytes under a given name or a
 * reserved temporary name.
 */
#include "report/placeable_metafile.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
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
// In report units, at 1000 per inch, 10 is a hundredth of an inch.
constexpr int kPenWidth = 10;
constexpr int kFontSlot = 2;
// Pen, brush and font: the object table size written into the metafile header.
constexpr int kObjectSlots = 3;

class RecordWriter {
 public:
  // Each int is cut to 16 bits, so a negative coordinate becomes its two's-complement word (-20
  // becomes 0xFFEC), which the reader's Signed turns back.
  void Record(MetaFunction function, std::initializer_list<int> words) {
    std::vector<std::uint16_t> params;
    for (int word : words) params.push_back(static_cast<std::uint16_t>(word));
    Record(function, params);
  }
  void Record(MetaFunction function, const std::vector<std::uint16_t>& params) {
    // The size in words counts the three header words (a two-word size, then the function) plus
    // the parameters. For example, SelectObject with one parameter is 4 words.
    const std::uint32_t size = static_cast<std::uint32_t>(3 + params.size());
    max_record_ = std::max(max_record_, size);
    // Low word first, matching WordReader::Long.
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
  // Little-endian: low byte first.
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

// Nine fixed words (height, three zeros, weight, italic and underline bytes, then flag words),
// followed by the zero-terminated face name.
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
  // Cut to 31 bytes, so that with its zero it fits the 32-byte limit (16 words); a 40-character
  // name loses its last 9.
  std::string face = font.name.substr(0, kFaceNameLimit - 1);
  face.push_back('\0');
  AppendBytes(words, face);
  return words;
}

// x0 and y0 are the drawing's place on the page; the command's place is relative to it.
void WriteCommand(RecordWriter& out, const DrawCommand& command, int x0, int y0) {
  const Place& p = command.place;
  const int x = x0 + p.x;
  const int y = y0 + p.y;
  switch (command.kind) {
    case DrawKind::kText: {
      // An empty text writes nothing, not even its font records.
      if (command.text.empty()) return;
      out.UseFont(FontRecord(command.font));
      // The length word is kept at or below 0x7FFF.
      const std::string_view text = std::string_view(command.text).substr(0, 0x7FFF);
      std::vector<std::uint16_t> params = {static_cast<std::uint16_t>(text.size())};
      AppendBytes(params, text);
      // The text comes first, then y, then x; the decoder reads y at word 1 + text words and x
      // right after it.
      params.push_back(static_cast<std::uint16_t>(y));
      params.push_back(static_cast<std::uint16_t>(x));
      out.Record(kMetaTextOut, params);
      out.DropFont();
      return;
    }
    case DrawKind::kLine:
      out.Record(kMetaMoveTo, {y, x});
      // A size below zero is written as zero, so the end point never lies left of or above the
      // start.
      out.Record(kMetaLineTo, {y + std::max(p.height, 0), x + std::max(p.width, 0)});
      return;
    case DrawKind::kBox:
    case DrawKind::kImage:
      // Without both sizes no rectangle can be framed, so the command is left out. An image is
      // drawn only as its frame.
      if (p.width == kAutoSize || p.height == kAutoSize) return;
      // The parameters run bottom, right, top, left.
      out.Record(kMetaRectangle, {y + p.height, x + p.width, y, x});
      return;
  }
}

// ---- Reading page files back -------------------------------------------------------------------

constexpr std::size_t kPlaceableHeaderBytes = 22;
constexpr std::size_t kMetafileHeaderBytes = 18;
constexpr std::size_t kRecordHeaderWords = 3;

class WordReader {
 public:
  explicit WordReader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t words() const { return bytes_.size() / 2; }
  std::uint16_t Word(std::size_t index) const {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[2 * index]) |
                                      static_cast<unsigned char>(bytes_[2 * index + 1]) << 8);
  }
  // Reinterprets the word as a 16-bit signed value, so 0xFFEC reads as -20.
  int Signed(std::size_t index) const { return static_cast<std::int16_t>(Word(index)); }
  std::uint32_t Long(std::size_t index) const {
    return Word(index) | static_cast<std::uint32_t>(Word(index + 1)) << 16;
  }
  std::string_view Bytes(std::size_t first_word, std::size_t count) const {
    return bytes_.substr(2 * first_word, count);
  }

 private:
  std::string_view bytes_;
};

// Reads only the words present; a shorter record leaves the later fields at FontSpec's defaults.
FontSpec FontFromRecord(const WordReader& params) {
  FontSpec font;
  if (params.words() >= 1) {
    // The height was written as -(points * 1000 / 72); the nearest whole point size.
    const int height = -params.Signed(0);
    // For example, height 138 gives (138 * 72 + 500) / 1000 = 10. Because the writer truncated
    // 1000 * points / 72, this rounding recovers the written point size for every size of 1 or
    // more.
    font.points = std::max(1, (height * 72 + kMetafileUnitsPerInch / 2) / kMetafileUnitsPerInch);
  }
  // The writer uses 700 for bold and 400 otherwise, so 600 separates them.
  if (params.words() >= 5 && params.Word(4) >= 600) font.style |= kFontBold;
  if (params.words() >= 6) {
    if ((params.Word(5) & 0xFF) != 0) font.style |= kFontItalic;
    if ((params.Word(5) >> 8) != 0) font.style |= kFontUnderline;
  }
  if (params.words() > 9) {
    const std::string_view face = params.Bytes(9, 2 * (params.words() - 9));
    // The name runs up to the first zero byte, or at most 32 bytes when there is none (npos).
    font.name = std::string(face.substr(0, std::min(face.find('\0'), std::size_t{kFaceNameLimit})));
  }
  return font;
}

// Builds the page as the records come: commands go into the open clipped group, or into a
// drawing of the whole page when no group is open.
class PageBuilder {
 public:
  PageBuilder(int width, int height) {
    page_.width = width;
    page_.height = height;
  }
  // Flushes any pending drawing, then starts a page-sized group at the origin until a clip narrows
  // it.
  void OpenGroup() {
    Flush();
    group_ = PlacedDrawing{0, 0, DisplayList(page_.width, page_.height)};
  }
  void Clip(int left, int top, int right, int bottom) {
    // A clip is applied only as the first thing in an open group; with no group, or after
    // commands, it is ignored. A negative extent becomes zero.
    if (!group_ || !group_->drawing.empty()) return;
    group_ = PlacedDrawing{left, top, DisplayList(std::max(right - left, 0),
                                                  std::max(bottom - top, 0))};
  }
  void CloseGroup() { Flush(); }
  void Add(DrawKind kind, int x, int y, int width, int height, std::string text = {},
           FontSpec font = {}) {
    // A command outside any group starts a page-sized drawing at the origin, and later loose
    // commands join it until the next save.
    if (!group_) group_ = PlacedDrawing{0, 0, DisplayList(page_.width, page_.height)};
    // Coordinates become relative to the group's origin: a text at page (500, 580) in a group at
    // (500, 600) gets (0, -20).
    DrawCommand command{kind, {x - group_->x, y - group_->y, width, height}, std::move(text),
                        std::move(font)};
    (void)group_->drawing.Add(std::move(command));  // a place it cannot hold is left out
  }
  Page Finish() {
    Flush();
    return std::move(page_);
  }

 private:
  void Flush() {
    // A group in which nothing was drawn is dropped.
    if (group_ && !group_->drawing.empty()) page_.drawings.push_back(std::move(*group_));
    group_.reset();
  }
  Page page_;
  std::optional<PlacedDrawing> group_;
};

std::optional<Page> Refuse(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return std::nullopt;
}

}  // namespace

std::optional<Page> DecodePlaceableMetafile(std::string_view file, std::string* error) {
  // 22 bytes of placeable header plus 18 of metafile header makes 40; a 39-byte file is refused
  // here.
  if (file.size() < kPlaceableHeaderBytes + kMetafileHeaderBytes) {
    return Refuse(error, "shorter than its headers");
  }
  const WordReader header(file.substr(0, kPlaceableHeaderBytes));
  if (header.Long(0) != kPlaceableKey) return Refuse(error, "not a placeable metafile");
  std::uint16_t checksum = 0;
  // The eleventh word must equal the XOR of the ten before it.
  for (std::size_t i = 0; i < 10; ++i) checksum ^= header.Word(i);
  if (checksum != header.Word(10)) return Refuse(error, "header checksum does not match");
  // The box's right minus left; the encoder writes 0 for left and top.
  const int width = header.Signed(5) - header.Signed(3);
  const int height = header.Signed(6) - header.Signed(4);
  if (width <= 0 || height <= 0 || width > kMaxDrawUnits || height > kMaxDrawUnits) {
    return Refuse(error, "bounding box out of range");
  }

  const WordReader metafile(file.substr(kPlaceableHeaderBytes));
  // Word 1 holds the header size in words, which must be 9.
  if (metafile.Word(1) != kMetafileHeaderBytes / 2) return Refuse(error, "unknown header size");
  const std::uint64_t total_words = metafile.Long(3);
  // total_words counts the metafile header and its records but not the placeable header. It must
  // lie within the words present, and any bytes past it are ignored.
  if (total_words > metafile.words() || total_words < kMetafileHeaderBytes / 2) {
    return Refuse(error, "size in the header does not match the file");
  }

  PageBuilder page(width, height);
  FontSpec font;
  int pen_x = 0;
  int pen_y = 0;
  // at counts words from the start of the metafile header; the first record follows its 9 words.
  std::size_t at = kMetafileHeaderBytes / 2;
  for (;;) {
    // Running out of words before an end record refuses the file.
    if (at + kRecordHeaderWords > total_words) return Refuse(error, "no end record");
    const std::uint64_t size = metafile.Long(at);
    // A size under 3 could not move past its own header, and a size beyond the rest would read
    // outside the file.
    if (size < kRecordHeaderWords || size > total_words - at) {
      return Refuse(error, "a record runs past the end");
    }
    const auto function = static_cast<MetaFunction>(metafile.Word(at + 2));
    const WordReader params(
        file.substr(kPlaceableHeaderBytes + 2 * (at + kRecordHeaderWords),
                    2 * static_cast<std::size_t>(size - kRecordHeaderWords)));
    // at is advanced before the dispatch, so every break continues with the next record.
    at += static_cast<std::size_t>(size);
    const std::size_t count = params.words();
    switch (function) {
      case kMetaEof:
        // Anything after the end record is ignored.
        return page.Finish();
      case kMetaSaveDc:
        page.OpenGroup();
        break;
      case kMetaRestoreDc:
        page.CloseGroup();
        break;
      case kMetaIntersectClipRect:
        if (count >= 4) {
          // The parameters are stored in reverse order: bottom, right, top, left.
          page.Clip(params.Signed(3), params.Signed(2), params.Signed(1), params.Signed(0));
        }
        break;
      case kMetaCreateFontIndirect:
        // The font applies to the texts that follow; delete records are skipped, so it stays in
        // use until the next font record.
        font = FontFromRecord(params);
        break;
      case kMetaTextOut: {
        if (count < 1) break;
        const std::size_t length = params.Word(0);
        // The text is padded to whole words: length 3 takes 2 words.
        const std::size_t text_words = (length + 1) / 2;
        if (count < 1 + text_words + 2) return Refuse(error, "a text runs past its record");
        // The word after the text is y, and the one after it is x.
        page.Add(DrawKind::kText, params.Signed(1 + text_words + 1), params.Signed(1 + text_words),
                 kAutoSize, kAutoSize, std::string(params.Bytes(1, length)), font);
        break;
      }
      case kMetaMoveTo:
        if (count >= 2) {
          pen_y = params.Signed(0);
          pen_x = params.Signed(1);
        }
        break;
      case kMetaLineTo:
        if (count >= 2) {
          const int y = params.Signed(0);
          const int x = params.Signed(1);
          // A display list's line runs right and down from its start.
          page.Add(DrawKind::kLine, std::min(pen_x, x), std::min(pen_y, y),
                   std::abs(x - pen_x), std::abs(y - pen_y));
          // The pen moves to the end, so the next LineTo continues from here.
          pen_x = x;
          pen_y = y;
        }
        break;
      case kMetaRectangle:
        if (count >= 4) {
          const int left = params.Signed(3);
          const int top = params.Signed(2);
          // Both boxes and image frames come back as boxes.
          page.Add(DrawKind::kBox, left, top, std::max(params.Signed(1) - left, 0),
                   std::max(params.Signed(0) - top, 0));
        }
        break;
      default:  // state the preview does not need (pens, brushes, modes, deleting objects)
        break;
    }
  }
}

std::optional<Page> ReadPreviewPage(const std::string& path, std::string* error) {
  std::error_code failure;
  // The size is checked first, so an oversized file is refused without being loaded.
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) return Refuse(error, "cannot be read");
  if (size > kMaxPreviewPageBytes) return Refuse(error, "too large for a page");
  std::string contents;
  // A non-zero result is taken as failure.
  if (ReadFileContents(path, contents) != 0) return Refuse(error, "cannot be read");
  return DecodePlaceableMetafile(contents, error);
}

std::string EncodePlaceableMetafile(const Page& page) {
  RecordWriter records;
  // Parameters are in reverse order: the window's extent is given as height, then width, covering
  // the page in report units.
  records.Record(kMetaSetWindowOrg, {0, 0});
  records.Record(kMetaSetWindowExt, {page.height, page.width});
  records.Record(kMetaSetBkMode, {1});     // transparent text background
  records.Record(kMetaSetTextAlign, {0});  // text placed by its top-left corner
  // A black pen and a hollow brush for lines and frames, kept for the whole page.
  records.Record(kMetaCreatePenIndirect, {0, kPenWidth, 0, 0, 0});
  // The pen goes into slot 0 and the brush into slot 1, which leaves slot 2 for each text's font.
  records.Record(kMetaSelectObject, {0});
  records.Record(kMetaCreateBrushIndirect, {1, 0, 0, 0});
  records.Record(kMetaSelectObject, {1});
  for (const PlacedDrawing& placed : page.drawings) {
    // Each drawing sits inside a save and restore, so its clip does not narrow later drawings; -1
    // restores the most recent save.
    records.Record(kMetaSaveDc, {});
    const int right = placed.x + placed.drawing.width();
    const int bottom = placed.y + placed.drawing.height();
    // For the sample band at (1000, 1720), sized 6000 by 448, this clips to left 1000, top 1720,
    // right 7000, bottom 2168.
    records.Record(kMetaIntersectClipRect, {bottom, right, placed.y, placed.x});
    for (const DrawCommand& command : placed.drawing.commands()) {
      WriteCommand(records, command, placed.x, placed.y);
    }
    records.Record(kMetaRestoreDc, {-1});
  }
  // The end record has no parameters, so it is 3 words.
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
  // 9 header words plus the record words; the records' byte count is always even because they are
  // written a word at a time.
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
  // as_const makes both pointers point to const vectors, so they share one element type.
  for (const std::vector<std::uint16_t>* words : {&std::as_const(header), &metafile_header}) {
    for (std::uint16_t word : *words) {
      file.push_back(static_cast<char>(word & 0xFF));
      file.push_back(static_cast<char>(word >> 8));
    }
  }
  return file + records.bytes();
}

std::string PreviewPageFiles::Store(const Page& page) {
  // An unset page_name, or one that returns empty, falls through to a reserved temporary name.
  std::string name = page_name ? page_name(page.number) : std::string();
  bool reserved = false;
  if (name.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated as unset.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/VELXXXXXX";
    // mkstemp creates the file under a unique name, which reserves it. The descriptor is closed
    // because ReplaceFileContents writes the contents.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    name = pattern;
    reserved = true;
  }
  if (!ReplaceFileContents(name, EncodePlaceableMetafile(page), steps_)) {
    // Only a name reserved here is removed; a name from page_name is left to ReplaceFileContents.
    if (reserved) unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace ordilan
