#include "platform/terminal/pixel_graphics.h"

#include <algorithm>
#include <array>

#include "platform/font.h"
#include "platform/palette.h"

namespace platform {

namespace {

constexpr char kKittyId[] = "31";

bool sixelInAttributes(std::string_view reply) {
  // Device attributes: ESC [ ? p1 ; p2 ; ... c; parameter 4 is sixel graphics.
  std::size_t start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  std::size_t end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view params = reply.substr(start + 3, end - start - 3);
  std::size_t pos = 0;
  while (pos <= params.size()) {
    std::size_t semi = params.find(';', pos);
    if (semi == std::string_view::npos) semi = params.size();
    if (params.substr(pos, semi - pos) == "4") return true;
    pos = semi + 1;
  }
  return false;
}

void appendRun(std::string& out, char ch, int run) {
  if (run <= 0) return;
  if (run > 3) {
    out += '!';
    out += std::to_string(run);
    out += ch;
  } else {
    out.append(static_cast<std::size_t>(run), ch);
  }
}

}  // namespace

std::string GraphicsQuery() {
  // The limit is asked twice: its present value (what most sixel terminals answer; xterm gives
  // the window's size at start) and the largest allowed (xterm's maxGraphicSize, the real limit
  // of a picture once the window grows). Each query has the third (value) parameter although
  // reading ignores it: xterm answers only the three-parameter form.
  return std::string("\x1b_Gi=") + kKittyId +
         ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[?2;1;0S\x1b[?2;4;0S\x1b[c";
}

CellPixels CellSizeFromReply(std::string_view reply) {
  // The answer to CSI 16 t: ESC [ 6 ; height ; width t.
  for (std::size_t start = reply.find("\x1b[6;"); start != std::string_view::npos;
       start = reply.find("\x1b[6;", start + 1)) {
    int values[2] = {0, 0}, n = 0;
    std::size_t i = start + 4;
    for (; i < reply.size() && n < 2; ++i) {
      char ch = reply[i];
      if (ch >= '0' && ch <= '9') {
        if (values[n] > 10000) break;
        values[n] = values[n] * 10 + (ch - '0');
      } else if (ch == ';' && n == 0) {
        n = 1;
      } else if (ch == 't' && n == 1) {
        CellPixels cell{values[1], values[0]};
        if (cell.known()) return cell;
        break;
      } else {
        break;
      }
    }
  }
  return {};
}

PictureLimit PictureLimitFromReply(std::string_view reply, GraphicsOutput output) {
  if (output == GraphicsOutput::kKitty) return {1 << 14, 1 << 14};
  // Each answer: ESC [ ? 2 ; 0 ; width ; height S (0: success). Of the present value and the
  // largest allowed, the larger counts.
  constexpr std::string_view kAnswer = "\x1b[?2;0;";
  PictureLimit limit;
  for (std::size_t start = reply.find(kAnswer); start != std::string_view::npos;
       start = reply.find(kAnswer, start + 1)) {
    int values[2] = {0, 0}, n = 0;
    for (std::size_t i = start + kAnswer.size(); i < reply.size(); ++i) {
      char ch = reply[i];
      if (ch >= '0' && ch <= '9' && values[n] <= 100000) {
        values[n] = values[n] * 10 + (ch - '0');
      } else if (ch == ';' && n == 0) {
        n = 1;
      } else {
        if (ch == 'S' && n == 1 && values[0] > 0 && values[1] > 0) {
          limit.width = std::max(limit.width, values[0]);
          limit.height = std::max(limit.height, values[1]);
        }
        break;
      }
    }
  }
  if (limit.width > 0) return limit;
  return {1000, 1000};
}

PagePlace CentredPage(int rows, int columns) {
  return {std::max(0, (rows - kRows) / 2), std::max(0, (columns - kColumns) / 2)};
}

PictureLayout LayOutPicture(int rows, int columns, CellPixels cell, PictureLimit limit,
                            GraphicsOutput output) {
  if (!cell.known()) cell = {5, 10};
  // A sixel picture down to the last row would scroll the screen as the cursor passes below it.
  const int usableRows = output == GraphicsOutput::kSixel ? std::max(rows - 1, 1) : rows;
  const long long windowWidth = static_cast<long long>(columns) * cell.width;
  const long long windowHeight = static_cast<long long>(usableRows) * cell.height;
  // The 4:3 screen as large as the window allows; never smaller than the page where the window
  // has room for the page.
  long long width = std::min(windowWidth, windowHeight * 4 / 3);
  long long height = std::min(windowHeight, width * 3 / 4);
  width = std::max(width, std::min(windowWidth, static_cast<long long>(kColumns) * cell.width));
  height = std::max(height, std::min(windowHeight, static_cast<long long>(kRows) * cell.height));
  // Within the terminal's limit, the shape kept.
  if (limit.width > 0 && limit.height > 0 && (width > limit.width || height > limit.height)) {
    double scale = std::min(static_cast<double>(limit.width) / static_cast<double>(width),
                            static_cast<double>(limit.height) / static_cast<double>(height));
    width = std::min<long long>(limit.width,
                                static_cast<long long>(static_cast<double>(width) * scale));
    height = std::min<long long>(limit.height,
                                 static_cast<long long>(static_cast<double>(height) * scale));
  }
  PictureLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.column = static_cast<int>((windowWidth - width) / 2 / cell.width);
  layout.row = static_cast<int>((windowHeight - height) / 2 / cell.height);
  layout.legible = width >= 400 && height >= 225;
  return layout;
}

RgbImage ToRgb(const IndexImage& image) {
  RgbImage rgb{image.width, image.height, {}};
  rgb.rgb.reserve(image.index.size() * 3);
  for (std::uint8_t c : image.index) {
    const Rgb& colour = kPcPalette[c & 15];
    rgb.rgb.push_back(colour.r);
    rgb.rgb.push_back(colour.g);
    rgb.rgb.push_back(colour.b);
  }
  return rgb;
}

bool GraphicsReplyComplete(std::string_view reply) {
  std::size_t start = reply.find("\x1b[?");
  return start != std::string_view::npos && reply.find('c', start) != std::string_view::npos;
}

GraphicsOutput ChooseGraphicsOutput(std::string_view setting, std::string_view reply, bool inTmux) {
  if (setting == "cells") return GraphicsOutput::kCells;
  bool kitty = reply.find(std::string("\x1b_Gi=") + kKittyId + ";OK") != std::string_view::npos;
  bool sixel = sixelInAttributes(reply);
  if (setting == "pixels") return kitty ? GraphicsOutput::kKitty : GraphicsOutput::kSixel;
  if (inTmux) return GraphicsOutput::kCells;
  if (kitty) return GraphicsOutput::kKitty;
  if (sixel) return GraphicsOutput::kSixel;
  return GraphicsOutput::kCells;
}

namespace {

// The source pixels of target pixel t when `source` pixels become `target`: [first[t], first[t +
// 1]), at least one wide, so enlarging repeats pixels and shrinking takes every pixel into one
// span.
std::vector<int> spanStarts(int source, int target) {
  std::vector<int> first(static_cast<std::size_t>(target) + 1);
  for (int t = 0; t <= target; ++t)
    first[static_cast<std::size_t>(t)] =
        static_cast<int>(static_cast<long long>(t) * source / target);
  return first;
}

}  // namespace

IndexImage ScaleFramebuffer(const Screen& screen, int width, int height) {
  const Framebuffer& fb = screen.framebuffer();
  const int W = fb.width(), H = fb.height();
  if (width <= 0 || height <= 0 || W <= 0 || H <= 0) return {};
  bool twoColour = screen.mode() == DisplayMode::kMono || screen.mode() == DisplayMode::kCga;
  auto shown = [twoColour](std::uint8_t c) -> std::uint8_t {
    if (!twoColour) return c & 15;
    return c == 0 ? kBlack : kBrightWhite;
  };

  // Each pixel's colour as shown, and whether it is ink: different from its text cell's
  // background. The screen is cleared and text drawn in the cells' colours, so this holds dark
  // letters on a light bar as well as lines on black.
  std::array<std::uint8_t, kRows * kColumns> cellBackground;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      cellBackground[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] =
          shown(screen.cell(row, column).bg);
  std::vector<std::uint8_t> colour(static_cast<std::size_t>(W) * H), ink(colour.size());
  int cellHeight = fb.cellHeight();
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* rowBackground =
        &cellBackground[static_cast<std::size_t>(std::min(y / cellHeight, kRows - 1)) * kColumns];
    for (int x = 0; x < W; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * W + x;
      colour[i] = shown(fb.pixel(x, y));
      ink[i] = colour[i] != rowBackground[std::min(x / 8, kColumns - 1)];
    }
  }
  // The text layer's letters are drawn again at the target size below; their strokes are taken
  // out of the source, so that scaling them neither loses nor smears one.
  auto isText = [&](const Cell& c) { return c.ch != ' ' && c.ch != '\0'; };
  for (int row = 1; row <= kRows && row * cellHeight <= H; ++row)
    for (int column = 1; column <= kColumns && column * 8 <= W; ++column) {
      const Cell& c = screen.cell(row, column);
      if (!isText(c)) continue;
      for (int gy = 0; gy < cellHeight; ++gy) {
        std::uint8_t bits = GlyphRow(c.ch, gy, cellHeight);
        std::size_t at = static_cast<std::size_t>((row - 1) * cellHeight + gy) * W +
                         static_cast<std::size_t>((column - 1) * 8);
        for (int gx = 0; gx < 8; ++gx)
          if ((bits & (0x80 >> gx)) &&
              fb.pixel((column - 1) * 8 + gx, (row - 1) * cellHeight + gy) == c.fg) {
            colour[at + gx] = shown(c.bg);
            ink[at + gx] = 0;
          }
      }
    }

  // A target pixel shows the commonest ink of its span, so no line or stroke narrower than a span
  // is lost; only a span of background alone shows background.
  std::vector<int> xs = spanStarts(W, width), ys = spanStarts(H, height);
  IndexImage image{width, height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  std::size_t out = 0;
  for (int ty = 0; ty < height; ++ty) {
    int y0 = ys[static_cast<std::size_t>(ty)];
    int y1 = std::max(ys[static_cast<std::size_t>(ty) + 1], y0 + 1);
    for (int tx = 0; tx < width; ++tx) {
      int x0 = xs[static_cast<std::size_t>(tx)];
      int x1 = std::max(xs[static_cast<std::size_t>(tx) + 1], x0 + 1);
      std::size_t first = static_cast<std::size_t>(y0) * W + x0;
      if (y1 - y0 == 1 && x1 - x0 == 1) {
        image.index[out++] = colour[first];
        continue;
      }
      std::array<int, 16> inkCount{}, allCount{};
      bool inked = false;
      for (int y = y0; y < y1; ++y)
        for (std::size_t i = static_cast<std::size_t>(y) * W + x0, end = i + (x1 - x0); i < end;
             ++i) {
          ++allCount[colour[i]];
          if (ink[i]) {
            ++inkCount[colour[i]];
            inked = true;
          }
        }
      const std::array<int, 16>& count = inked ? inkCount : allCount;
      std::uint8_t best = 0;
      for (std::uint8_t c = 1; c < 16; ++c)
        if (count[c] > count[best]) best = c;
      image.index[out++] = best;
    }
  }

  // Each letter of the text layer in the target cell over its source cell (the target pixels whose
  // spans start in it), drawn at that size.
  auto firstOver = [](int source, int sourceSize, int targetSize) {
    return static_cast<int>((static_cast<long long>(source) * targetSize + sourceSize - 1) /
                            sourceSize);
  };
  for (int row = 1; row <= kRows && row * cellHeight <= H; ++row) {
    int y0 = firstOver((row - 1) * cellHeight, H, height),
        y1 = firstOver(row * cellHeight, H, height);
    for (int column = 1; column <= kColumns && column * 8 <= W; ++column) {
      const Cell& c = screen.cell(row, column);
      if (!isText(c)) continue;
      int x0 = firstOver((column - 1) * 8, W, width), x1 = firstOver(column * 8, W, width);
      int cellWidth = std::min(x1 - x0, 32);
      for (int y = y0; y < y1; ++y) {
        std::uint32_t bits = GlyphRowAtSize(c.ch, y - y0, cellWidth, y1 - y0);
        for (int x = 0; x < cellWidth; ++x)
          if (bits & (1u << (cellWidth - 1 - x)))
            image.index[static_cast<std::size_t>(y) * width + x0 + x] = shown(c.fg);
      }
    }
  }
  return image;
}

std::string EncodeSixel(const IndexImage& image) {
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
  for (int c = 0; c < 16; ++c) {
    const Rgb& rgb = kPcPalette[static_cast<std::size_t>(c)];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(rgb.r * 100 / 255) + ";" +
           std::to_string(rgb.g * 100 / 255) + ";" + std::to_string(rgb.b * 100 / 255);
  }
  std::vector<std::array<std::uint8_t, 16>> bits(static_cast<std::size_t>(image.width));
  for (int y0 = 0; y0 < image.height; y0 += 6) {
    std::array<bool, 16> used{};
    for (auto& b : bits) b.fill(0);
    for (int dy = 0; dy < 6 && y0 + dy < image.height; ++dy) {
      const std::uint8_t* row = &image.index[static_cast<std::size_t>(y0 + dy) * image.width];
      for (int x = 0; x < image.width; ++x) {
        bits[static_cast<std::size_t>(x)][row[x]] |= static_cast<std::uint8_t>(1 << dy);
        used[row[x]] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[static_cast<std::size_t>(c)]) continue;
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(c);
      char runChar = 0;
      int run = 0;
      for (int x = 0; x < image.width; ++x) {
        char ch =
            static_cast<char>(63 + bits[static_cast<std::size_t>(x)][static_cast<std::size_t>(c)]);
        if (ch == runChar) {
          ++run;
          continue;
        }
        appendRun(out, runChar, run);
        runChar = ch;
        run = 1;
      }
      if (runChar != 63) appendRun(out, runChar, run);  // a blank tail need not be sent
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string EncodeKitty(std::string_view png, int columns, int rows) {
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((png.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < png.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint8_t>(png[i]) << 16;
    if (i + 1 < png.size()) v |= static_cast<std::uint8_t>(png[i + 1]) << 8;
    if (i + 2 < png.size()) v |= static_cast<std::uint8_t>(png[i + 2]);
    encoded += kBase64[(v >> 18) & 63];
    encoded += kBase64[(v >> 12) & 63];
    encoded += i + 1 < png.size() ? kBase64[(v >> 6) & 63] : '=';
    encoded += i + 2 < png.size() ? kBase64[v & 63] : '=';
  }
  std::string out;
  constexpr std::size_t kChunk = 4096;
  for (std::size_t pos = 0; pos < encoded.size() || pos == 0; pos += kChunk) {
    bool more = pos + kChunk < encoded.size();
    out += "\x1b_G";
    if (pos == 0)
      out += std::string("a=T,f=100,q=2,C=1,i=") + kKittyId + ",p=1," +
             (columns > 0 && rows > 0
                  ? "c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ","
                  : std::string());
    out += more ? "m=1;" : "m=0;";
    out += encoded.substr(pos, kChunk);
    out += "\x1b\\";
    if (encoded.empty()) break;
  }
  return out;
}

std::string KittyDelete() { return std::string("\x1b_Ga=d,d=I,q=2,i=") + kKittyId + "\x1b\\"; }

}  // namespace platform
