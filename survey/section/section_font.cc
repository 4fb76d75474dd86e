/*
 * Measures text and draws it onto an RGB image. Widths come from a fixed table of advances, so
 * they do not depend on whether the font file is present. Drawing uses one FreeType face shared by
 * the whole process, or a built-in bitmap font when that face did not load; either way the pixels
 * go through Blend, which clips them to the image.
 */
#include "survey/section/section_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/font.h"
#include "survey/files/text_encoding.h"

namespace survey {

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kUnitsPerEm = 2048;
constexpr double kWideLetter = 1400;  // beyond ASCII: about a capital's width

// DejaVu Sans's advances of ASCII 32 to 126, in its units of 1/2048 em.
constexpr std::array<int, 95> kAdvances = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};

// The face, loaded once for the whole run; null when the file is missing.
class Face {
 public:
  // A function-local static: the first caller loads the font, and concurrent first callers wait
  // until it is done.
  static Face& Get() {
    static Face face;
    return face;
  }
  FT_Face face() const { return face_; }
  std::mutex& mutex() { return mutex_; }

 private:
  Face() {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, kFontFile, 0, &face_) != 0) face_ = nullptr;
  }
  // The face goes first, since FT_Done_FreeType also releases the library's remaining faces and
  // would leave face_ dangling.
  ~Face() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  // Guards the face's size, transform and glyph slot, which drawing overwrites.
  std::mutex mutex_;
};

void Blend(platform::RgbImage& image, long x, long y, Rgb c, unsigned coverage) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage == 0) return;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) *
                         3;
  const std::array<std::uint8_t, 3> to = {c.r, c.g, c.b};
  // A weighted mean in integers, with 127 added to round to nearest: 200 covered by 0 at coverage
  // 128 gives (25400 + 0 + 127) / 255 = 100. Coverage 255 gives exactly `to`.
  for (std::size_t k = 0; k < 3; ++k)
    image.rgb[at + k] = static_cast<std::uint8_t>(
        (image.rgb[at + k] * (255 - coverage) + to[k] * coverage + 127) / 255);
}

// The programs' own 8 x 14 font, for a machine without the font file.
void DrawBitmapText(platform::RgbImage& image, double x, double baseline, std::string_view text,
                    Rgb colour, bool upwards) {
  constexpr int kWidth = 8, kHeight = 14, kAboveBaseline = 11;
  long i = 0;
  for (char ch : text) {
    for (int row = 0; row < kHeight; ++row) {
      const std::uint8_t bits = platform::GlyphRow(ch, row, kHeight);
      for (int bit = 0; bit < kWidth; ++bit) {
        if (!(bits & (0x80 >> bit))) continue;
        const long along = i * kWidth + bit, across = row - kAboveBaseline;
        // `across` is negative above the baseline, so turned letters have their tops left of x and
        // run towards smaller y.
        if (upwards)
          Blend(image, std::lround(x) + across, std::lround(baseline) - along, colour, 255);
        else
          Blend(image, std::lround(x) + along, std::lround(baseline) + across, colour, 255);
      }
    }
    ++i;
  }
}

}  // namespace

// At size 11, "gap" measures (1300 + 1255 + 1300) * 11 / 2048 = 20.7 pixels. Control characters
// below 32 add nothing; 127 and above count as kWideLetter, an estimate.
double TextWidth(std::string_view utf8, double size) {
  double units = 0;
  for (char32_t c : DecodeUtf8(utf8))
    units += c >= 32 && c < 127 ? kAdvances[c - 32] : c < 32 ? 0 : kWideLetter;
  return units * size / kUnitsPerEm;
}

// Returns false when the bitmap font was used, whose letters ignore `size`.
bool DrawText(platform::RgbImage& image, double x, double baseline, std::string_view utf8,
              double size, Rgb colour, bool upwards) {
  Face& loaded = Face::Get();
  if (!loaded.face()) {
    DrawBitmapText(image, x, baseline, utf8, colour, upwards);
    return false;
  }
  const std::lock_guard lock(loaded.mutex());
  FT_Face face = loaded.face();
  // In 1/64 point, and at 72 dpi a point is a pixel: size 11 becomes 704.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
  // Turned a quarter anticlockwise: x' = -y, y' = x in FreeType's upward y.
  FT_Matrix turn = {0, -0x10000, 0x10000, 0};
  FT_Set_Transform(face, upwards ? &turn : nullptr, nullptr);
  double pen = 0;  // along the baseline, in pixels
  for (char32_t c : DecodeUtf8(utf8)) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    // The glyph's origin on the picture: along the baseline to the right, or upwards.
    const double originX = upwards ? x : x + pen, originY = upwards ? baseline - pen : baseline;
    // The pen is rounded only here, per glyph, so rounding errors do not add up along the text.
    const long left = std::lround(originX) + glyph->bitmap_left;
    const long top = std::lround(originY) - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column)
        Blend(image, left + static_cast<long>(column), top + static_cast<long>(row), colour,
              bitmap.buffer[static_cast<long>(row) * bitmap.pitch + static_cast<long>(column)]);
    // A 16.16 fixed-point value that the turn leaves alone, so one pen serves both directions.
    pen += static_cast<double>(glyph->linearHoriAdvance) / 65536.0;  // unhinted, as TextWidth
  }
  FT_Set_Transform(face, nullptr, nullptr);
  return true;
}

}  // namespace survey
