/*
 * Paints a list of shapes onto a white RGB canvas for a PNG, or writes the same list out as SVG
 * elements. Both ways walk the shapes in list order, so a later shape covers an earlier one, and
 * both take the white box behind a text from BoxOf. Canvas does the raster work and clips each
 * pixel, while the SVG path leaves smoothing, text anchoring and rotation to the viewer.
 */
#include "survey/section/section_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "survey/files/output_guard.h"
#include "survey/files/text_encoding.h"
#include "survey/section/section_font.h"

namespace survey {

namespace {

class Canvas {
 public:
  // The canvas starts white, three bytes of 255 for each pixel. The sizes are widened before they
  // are multiplied, so that a large picture does not overflow int; neither may be negative.
  Canvas(int width, int height) {
    image_.width = width;
    image_.height = height;
    image_.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
  }
  void pixel(long x, long y, Rgb c) {
    // Clipping here lets the callers pass coordinates off the picture. Rows follow one another
    // from the top: at width 100, pixel (2, 1) starts at byte (100 + 2) * 3 = 306.
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                            static_cast<std::size_t>(x)) *
                           3;
    image_.rgb[at] = c.r, image_.rgb[at + 1] = c.g, image_.rgb[at + 2] = c.b;
  }
  // The pixels whose centres lie in [x0, x1) x [y0, y1).
  void fill(double x0, double y0, double x1, double y1, Rgb c) {
    // From 2.4 to 5.6 this fills 2, 3, 4 and 5. Rectangles that share an edge round it alike, so
    // they neither overlap nor leave a gap.
    for (long y = std::lround(y0); y < std::lround(y1); ++y)
      for (long x = std::lround(x0); x < std::lround(x1); ++x) pixel(x, y, c);
  }
  // Steps from pixel to pixel in integers (Bresenham), stamping a square at each. From (0, 0) to
  // (3, 1) the error starts at 3 - 1 = 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  void line(double x0, double y0, double x1, double y1, double width, Rgb c) {
    long ax = std::lround(x0), ay = std::lround(y0);
    const long bx = std::lround(x1), by = std::lround(y1);
    const long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
    const long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // Whole pixels on each side of the centre: a width of 1 gives one pixel, a width of 2 or 3
    // gives three.
    const long reach = static_cast<long>(width) / 2;
    long error = dx + dy;
    for (;;) {
      for (long oy = -reach; oy <= reach; ++oy)
        for (long ox = -reach; ox <= reach; ++ox) pixel(ax + ox, ay + oy, c);
      // Tested after the stamp, so that a line of no length still leaves a dot.
      if (ax == bx && ay == by) break;
      // Taken once, before either step changes the error, so that both tests judge the same state
      // and a diagonal step can pass both.
      const long e2 = 2 * error;
      if (e2 >= dy) error += dy, ax += sx;
      if (e2 <= dx) error += dx, ay += sy;
    }
  }
  // A colour laid over the pixel's with `opacity`.
  void blend(long x, long y, Rgb c, double opacity) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                            static_cast<std::size_t>(x)) *
                           3;
    const std::uint8_t over[3] = {c.r, c.g, c.b};
    // Black at opacity 0.25 over white gives 0.75 * 255 = 191.25, stored as 191. The opacity must
    // lie in 0 to 1 for the sum to fit a byte.
    for (int k = 0; k < 3; ++k)
      image_.rgb[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(
          opacity * over[k] + (1 - opacity) * image_.rgb[at + static_cast<std::size_t>(k)]));
  }
  // The pixels whose centres lie inside the polygon (even-odd).
  void polygon(const std::vector<std::pair<double, double>>& points, Rgb c, double opacity = 1) {
    if (points.size() < 3) return;
    double top = points[0].second, foot = points[0].second;
    for (const auto& p : points) top = std::min(top, p.second), foot = std::max(foot, p.second);
    // The rows are taken generously; one whose centre the polygon does not reach finds no
    // crossings and paints nothing.
    for (long y = std::lround(std::floor(top)); y <= std::lround(std::ceil(foot)); ++y) {
      const double centre = static_cast<double>(y) + 0.5;
      std::vector<double> crossings;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& [xa, ya] = points[i];
        const auto& [xb, yb] = points[(i + 1) % points.size()];
        // The test is half-open, so a corner exactly on the centre line is not counted twice where
        // the outline passes through it, and crossings come in pairs. A level edge never passes
        // it, which also keeps yb - ya from being zero.
        if ((ya <= centre) != (yb <= centre))
          crossings.push_back(xa + (centre - ya) * (xb - xa) / (yb - ya));
      }
      std::sort(crossings.begin(), crossings.end());
      // Each pair of sorted crossings bounds one inside stretch: 2.3 and 5.2 paint pixels 2 to 4,
      // whose centres are 2.5 to 4.5.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        for (long x = std::lround(std::ceil(crossings[i] - 0.5));
             static_cast<double>(x) + 0.5 <= crossings[i + 1]; ++x)
          if (opacity < 1)
            blend(x, y, c, opacity);
          else
            pixel(x, y, c);
    }
  }
  platform::RgbImage& image() { return image_; }

 private:
  platform::RgbImage image_;
};

// Where a text's baseline starts, for an anchor at its start, middle or end.
std::pair<double, double> TextStart(const Shape& s) {
  // Upward text runs towards smaller y, so its start moves down instead of left. A middle anchor
  // at (100, 50) with a width of 40 starts at (80, 50), or at (100, 70) when upwards.
  const double w = TextWidth(s.text, s.fontSize);
  const double before = s.anchor == Shape::Anchor::kStart    ? 0
                        : s.anchor == Shape::Anchor::kMiddle ? w / 2
                                                             : w;
  return s.upwards ? std::pair{s.x0, s.y0 + before} : std::pair{s.x0 - before, s.y0};
}

std::string Escaped(const std::string& text) {
  std::string out;
  // Works on decoded characters, not bytes: the bytes 0x80 to 0x9F also occur inside ordinary
  // UTF-8 sequences and must not be taken for controls.
  for (char32_t c : DecodeUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML takes no control characters.
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) c = 0xFFFD;
        AppendUtf8(c, out);
    }
  }
  return out;
}

std::string Number(double value) {
  // Nothing that is no number reaches an attribute; a stray value is held far off the picture.
  if (!std::isfinite(value)) return "0";
  value = std::clamp(value, -1e6, 1e6);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // Trailing zeros go, then a bare point: 12.50 becomes 12.5 and 100.00 becomes 100, as the point
  // stops the loop. A tiny negative such as -0.001 ends as -0 and is returned as 0.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

platform::RgbImage RasteriseShapes(const std::vector<Shape>& shapes, int width, int height) {
  Canvas canvas(width, height);
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Shape::Kind::kRect: canvas.fill(s.x0, s.y0, s.x1, s.y1, s.colour); break;
      case Shape::Kind::kLine: canvas.line(s.x0, s.y0, s.x1, s.y1, s.lineWidth, s.colour); break;
      case Shape::Kind::kPolygon: canvas.polygon(s.points, s.colour, s.opacity); break;
      case Shape::Kind::kText: {
        if (s.boxed) {
          // The box is filled first, since the text is drawn over it.
          const TextBox box = BoxOf(s);
          canvas.fill(box.x0, box.y0, box.x1, box.y1, kWhite);
        }
        const auto [x, y] = TextStart(s);
        DrawText(canvas.image(), x, y, s.text, s.fontSize, s.colour, s.upwards);
        break;
      }
    }
  }
  // The accessor returns a reference, so without the move the whole image would be copied.
  return std::move(canvas.image());
}

namespace {

// The CRC-32 that PNG chunks carry, worked bit by bit with the register inverted at the start and
// the end.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    // Through unsigned char, as a byte of 0x80 or more could otherwise be sign-extended and spoil
    // the upper bits.
    crc ^= static_cast<unsigned char>(byte);
    // The subtraction makes a mask of all ones when the low bit is set and zero when it is not, so
    // the polynomial goes in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its numbers with the highest byte first: 258 becomes 0, 0, 1, 2.
void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

// The PNG with a Software text after its header chunk, by which a later run knows it for ours.
std::string WithSoftwareText(std::string png) {
  constexpr std::size_t kAfterHeader =
      8 + 4 + 4 + 13 + 4;  // signature, IHDR's length, type, data, CRC
  if (png.size() < kAfterHeader) return png;
  const std::string body = std::string("tEXtSoftware") + '\0' + kOutputMark;
  std::string chunk;
  // The length counts the data alone, without the four letters of the type, whereas the CRC below
  // covers type and data.
  AppendBigEndian(chunk, static_cast<std::uint32_t>(body.size() - 4));
  chunk += body;
  AppendBigEndian(chunk, Crc32(body));
  png.insert(kAfterHeader, chunk);
  return png;
}

}  // namespace

std::string ShapesToPng(const std::vector<Shape>& shapes, int width, int height) {
  return WithSoftwareText(platform::EncodePng(RasteriseShapes(shapes, width, height)));
}

std::string ShapesToSvg(const std::vector<Shape>& shapes, int width, int height) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"" + kFontFamily + "\">\n" + kSvgMark +
         "\n";
  std::string group;
  for (const Shape& s : shapes) {
    // Neighbouring shapes of one group share a <g>; a name that comes back later opens a new one.
    // The first shape of a group decides on its smoothing for all of them.
    if (s.group != group) {
      if (!group.empty()) svg += "</g>\n";
      group = s.group;
      // Areas that meet edge to edge are drawn without smoothing, so that no seam shows.
      const bool areas = s.kind == Shape::Kind::kRect;
      svg += "<g class=\"" + Escaped(group) + "\"" +
             (areas ? " shape-rendering=\"crispEdges\"" : "") + ">\n";
    }
    switch (s.kind) {
      case Shape::Kind::kRect:
        svg += "<rect x=\"" + Number(s.x0) + "\" y=\"" + Number(s.y0) + "\" width=\"" +
               Number(s.x1 - s.x0) + "\" height=\"" + Number(s.y1 - s.y0) + "\" fill=\"" +
               HexColour(s.colour) + "\"/>\n";
        break;
      case Shape::Kind::kLine:
        svg += "<line x1=\"" + Number(s.x0) + "\" y1=\"" + Number(s.y0) + "\" x2=\"" +
               Number(s.x1) + "\" y2=\"" + Number(s.y1) + "\" stroke=\"" + HexColour(s.colour) +
               "\" stroke-width=\"" + Number(s.lineWidth) + "\" stroke-linecap=\"square\"/>\n";
        break;
      case Shape::Kind::kPolygon: {
        std::string points;
        for (const auto& [x, y] : s.points)
          points += (points.empty() ? "" : " ") + Number(x) + "," + Number(y);
        svg += "<polygon points=\"" + points + "\" fill=\"" + HexColour(s.colour) + "\"" +
               (s.opacity < 1 ? " fill-opacity=\"" + Number(s.opacity) + "\"" : "") + "/>\n";
        break;
      }
      case Shape::Kind::kText: {
        if (s.boxed) {
          const TextBox box = BoxOf(s);
          svg += "<rect x=\"" + Number(box.x0) + "\" y=\"" + Number(box.y0) + "\" width=\"" +
                 Number(box.x1 - box.x0) + "\" height=\"" + Number(box.y1 - box.y0) +
                 "\" fill=\"#ffffff\"/>\n";
        }
        const char* anchor = s.anchor == Shape::Anchor::kStart    ? "start"
                             : s.anchor == Shape::Anchor::kMiddle ? "middle"
                                                                  : "end";
        // The anchor point is written as it stands, as text-anchor does the shifting that
        // TextStart does for the PNG. Upward text is turned about that same point.
        svg += "<text x=\"" + Number(s.x0) + "\" y=\"" + Number(s.y0) + "\" font-size=\"" +
               Number(s.fontSize) + "\" text-anchor=\"" + anchor + "\" fill=\"" +
               HexColour(s.colour) + "\"" +
               (s.upwards ? " transform=\"rotate(-90 " + Number(s.x0) + " " + Number(s.y0) + ")\""
                          : "") +
               ">" + Escaped(s.text) + "</text>\n";
        break;
      }
    }
  }
  if (!group.empty()) svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace survey
