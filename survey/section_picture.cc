/*
 * Turns a list of section shapes into a picture, either as pixels (and from those a PNG) or as SVG
 * text. The raster path draws the shapes in list order on a white Canvas, and the SVG path writes
 * its elements in the same order, so on both a later shape covers an earlier one. Both take text
 * width as characters times kCharWidth and put the same white box behind boxed text, so a change
 * to text placement on one path needs its counterpart on the other.
 */
#include "survey/section_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/font.h"

namespace survey {

namespace {

class Canvas {
 public:
  Canvas(int width, int height) {
    image_.width = width;
    image_.height = height;
    // Three bytes a pixel, row after row from the top, all 255 for a white ground. The casts come
    // before the product so that it is not computed in int.
    image_.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
  }
  void pixel(long x, long y, Rgb c) {
    // Shapes may reach past the picture: fill, line and text do no clipping of their own and rely
    // on this test. It must come before the casts below, where a negative coordinate would become
    // a huge index.
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                            static_cast<std::size_t>(x)) *
                           3;
    image_.rgb[at] = c.r, image_.rgb[at + 1] = c.g, image_.rgb[at + 2] = c.b;
  }
  // The pixels whose centres lie in [x0, x1) x [y0, y1).
  void fill(double x0, double y0, double x1, double y1, Rgb c) {
    for (long y = std::lround(y0); y < std::lround(y1); ++y)
      for (long x = std::lround(x0); x < std::lround(x1); ++x) pixel(x, y, c);
  }
  // Bresenham's line between the rounded end points, both included. From (0,0) to (4,2) it visits
  // (0,0), (1,1), (2,1), (3,2) and (4,2). Equal ends give one stamp of the brush.
  void line(double x0, double y0, double x1, double y1, double width, Rgb c) {
    long ax = std::lround(x0), ay = std::lround(y0);
    const long bx = std::lround(x1), by = std::lround(y1);
    const long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
    const long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // The brush is a square of 2 * reach + 1 pixels centred on the path: width 1 gives one pixel,
    // width 3 gives three.
    const long reach = static_cast<long>(width) / 2;
    long error = dx + dy;
    for (;;) {
      for (long oy = -reach; oy <= reach; ++oy)
        for (long ox = -reach; ox <= reach; ++ox) pixel(ax + ox, ay + oy, c);
      if (ax == bx && ay == by) break;
      // Taken once, before either step changes `error`, since both tests must see the same value;
      // when both hold the line moves diagonally.
      const long e2 = 2 * error;
      if (e2 >= dy) error += dy, ax += sx;
      if (e2 <= dx) error += dx, ay += sy;
    }
  }
  void text(double x, double top, const std::string& text, Rgb c) {
    const long left = std::lround(x), y0 = std::lround(top);
    for (std::size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < kCharHeight; ++row) {
        const std::uint8_t bits = platform::GlyphRow(text[i], row, kCharHeight);
        // The glyph row's highest bit is its leftmost pixel. Clear bits are left undrawn, so what
        // lies behind the text shows through.
        for (int bit = 0; bit < 8; ++bit)
          if (bits & (0x80 >> bit))
            pixel(left + static_cast<long>(i) * kCharWidth + bit, y0 + row, c);
      }
  }
  platform::RgbImage& image() { return image_; }

 private:
  platform::RgbImage image_;
};

// The left edge of a text whose x0 is its start, middle or end. With characters 8 pixels wide,
// four of them at x0 = 100 begin at 100, 84 or 68.
double TextLeft(const Shape& s) {
  const double w = static_cast<double>(s.text.size() * kCharWidth);
  return s.anchor == Shape::Anchor::kStart    ? s.x0
         : s.anchor == Shape::Anchor::kMiddle ? s.x0 - w / 2
                                              : s.x0 - w;
}

// Works byte by byte, so a character of two bytes outside ASCII becomes two question marks. Both
// quote marks are escaped, which lets the result stand in an attribute as well as in text.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML takes no control characters; bytes above ASCII may not be UTF-8.
        out +=
            static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126 ? '?' : ch;
    }
  }
  return out;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // There are two decimals at this point, so stripping zeros stops at the decimal point at the
  // latest: "12.50" becomes "12.5" and "100.00" becomes "100", not "1". A small negative value
  // ends as "-0" and is written "0".
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

platform::RgbImage RasteriseSection(const std::vector<Shape>& shapes, int width, int height) {
  Canvas canvas(width, height);
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Shape::Kind::kRect: canvas.fill(s.x0, s.y0, s.x1, s.y1, s.colour); break;
      case Shape::Kind::kLine: canvas.line(s.x0, s.y0, s.x1, s.y1, s.lineWidth, s.colour); break;
      case Shape::Kind::kText: {
        const double left = TextLeft(s);
        if (s.boxed)
          canvas.fill(left - 2, s.y0 - 1,
                      left + static_cast<double>(s.text.size() * kCharWidth) + 2,
                      s.y0 + kCharHeight + 1, {255, 255, 255});
        // Drawn after the white box, which would otherwise cover it.
        canvas.text(left, s.y0, s.text, s.colour);
        break;
      }
    }
  }
  // The canvas ends here, so its pixels are moved out; image() gives a reference, and returning
  // that alone would copy them.
  return std::move(canvas.image());
}

std::string SectionPng(const std::vector<Shape>& shapes, int width, int height) {
  return platform::EncodePng(RasteriseSection(shapes, width, height));
}

std::string SectionSvg(const std::vector<Shape>& shapes, int width, int height) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"monospace\" font-size=\"13\">\n";
  std::string group;
  for (const Shape& s : shapes) {
    // Neighbouring shapes of one group share a g element. The list is not sorted by group, as that
    // would change what covers what, so the groups A, B, A give three elements.
    if (s.group != group) {
      if (!group.empty()) svg += "</g>\n";
      group = s.group;
      svg += "<g class=\"" + Escaped(group) + "\">\n";
    }
    switch (s.kind) {
      case Shape::Kind::kRect:
        svg += "<rect x=\"" + Number(s.x0) + "\" y=\"" + Number(s.y0) + "\" width=\"" +
               Number(s.x1 - s.x0) + "\" height=\"" + Number(s.y1 - s.y0) + "\" fill=\"" +
               HexColour(s.colour) + "\"/>\n";
        break;
      case Shape::Kind::kLine:
        // The square cap carries the stroke past its end points, as the square brush of
        // Canvas::line does.
        svg += "<line x1=\"" + Number(s.x0) + "\" y1=\"" + Number(s.y0) + "\" x2=\"" +
               Number(s.x1) + "\" y2=\"" + Number(s.y1) + "\" stroke=\"" + HexColour(s.colour) +
               "\" stroke-width=\"" + Number(s.lineWidth) + "\" stroke-linecap=\"square\"/>\n";
        break;
      case Shape::Kind::kText: {
        if (s.boxed) {
          const double left = TextLeft(s);
          svg += "<rect x=\"" + Number(left - 2) + "\" y=\"" + Number(s.y0 - 1) + "\" width=\"" +
                 Number(static_cast<double>(s.text.size() * kCharWidth) + 4) + "\" height=\"" +
                 Number(kCharHeight + 2) + "\" fill=\"#ffffff\"/>\n";
        }
        const char* anchor = s.anchor == Shape::Anchor::kStart    ? "start"
                             : s.anchor == Shape::Anchor::kMiddle ? "middle"
                                                                  : "end";
        // y0 is the top of the text, while SVG places text by its baseline, hence the 11 added.
        // The anchor is left to the viewer, which centres or right-aligns by its own font's width.
        svg += "<text x=\"" + Number(s.x0) + "\" y=\"" + Number(s.y0 + 11) + "\" text-anchor=\"" +
               anchor + "\" fill=\"" + HexColour(s.colour) + "\">" + Escaped(s.text) + "</text>\n";
        break;
      }
    }
  }
  if (!group.empty()) svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace survey
