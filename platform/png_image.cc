/*
 * Turns a screen into pixels, then into PNG bytes, then into a file. RenderScreen picks the
 * source, either the framebuffer or the cells drawn by textPicture, and maps it to RGB;
 * RenderAsShown stretches the result to monitor height; EncodePng compresses it in memory. Both
 * file writers finish the bytes before they open a path, then share WriteOpened, which takes over
 * the open stream and closes it.
 */
#include "platform/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/palette.h"

namespace platform {

namespace {

// Text mode has no framebuffer; its cells are drawn onto a 350-line one with the text font.
Framebuffer textPicture(const Screen& screen) {
  Framebuffer fb;
  fb.setSize(kColumns * 8, kRows * 14);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& c = screen.cell(row, column);
      fb.drawCell(row, column, c.ch, c.fg, c.bg);
      // A space is meant to be blank, so it must not reach the block fallback below.
      if (c.ch == ' ' || c.fg == c.bg) continue;
      // A character the font leaves blank still shows as a block, so no text goes missing.
      bool drawn = false;
      for (int y = (row - 1) * 14; y < row * 14 && !drawn; ++y)
        for (int x = (column - 1) * 8; x < column * 8 && !drawn; ++x)
          drawn = fb.pixel(x, y) == c.fg;
      if (drawn) continue;
      // The block leaves a margin inside the 8 x 14 cell, so neighbouring blocks stay apart: at
      // row 1, column 1 it covers x 1 to 6 and y 3 to 10.
      for (int y = (row - 1) * 14 + 3; y < row * 14 - 3; ++y)
        for (int x = (column - 1) * 8 + 1; x < column * 8 - 1; ++x) fb.setPixel(x, y, c.fg);
    }
  return fb;
}

int codeForErrno(int e) {
  if (e == ENOSPC) return errc::kDiskFull;
  if (e == EACCES || e == EPERM || e == EROFS) return errc::kPermissionDenied;
  return errc::kDeviceIoError;
}

png_image header(const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Pictures go to the terminal on every change of a graphics screen: speed before size.
  png.flags = PNG_IMAGE_FLAG_FAST;
  return png;
}

}  // namespace

RgbImage RenderScreen(const Screen& screen) {
  // Declared outside the branch because fb may point to it until the last pixel is read.
  Framebuffer text;
  const Framebuffer* fb = &screen.framebuffer();
  DisplayMode mode = screen.mode();
  if (!screen.graphics() || fb->width() == 0) {
    text = textPicture(screen);
    fb = &text;
    // Cells carry any of the 16 colours, so the fallback picture needs the full palette even when
    // the screen's own mode would reduce it to black and white.
    mode = DisplayMode::kText;
  }
  RgbImage image{fb->width(), fb->height(), {}};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::size_t i = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      Rgb c = displayColour(mode, fb->pixel(x, y));
      image.rgb[i++] = c.r;
      image.rgb[i++] = c.g;
      image.rgb[i++] = c.b;
    }
  return image;
}

RgbImage RenderAsShown(const Screen& screen) {
  constexpr int kShownHeight = 480;  // 640 x 480 is 4:3 with square pixels
  RgbImage pixels = RenderScreen(screen);
  if (pixels.height <= 0 || pixels.height >= kShownHeight) return pixels;
  RgbImage shown{pixels.width, kShownHeight, {}};
  std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 3;
  shown.rgb.resize(rowBytes * kShownHeight);
  for (int y = 0; y < kShownHeight; ++y) {
    // Integer division keeps the source row in range: with 350 rows, y = 2 reads row 1 (700 / 480)
    // and y = 479 reads row 349; with 200 rows, y = 479 reads row 199.
    int source = y * pixels.height / kShownHeight;
    std::copy_n(pixels.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * source), rowBytes,
                shown.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
  }
  return shown;
}

std::string EncodePng(const RgbImage& image) {
  png_image png = header(image);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call fills a buffer of that
  // size and sets size to the bytes really written. The row stride 0 means rows are packed without
  // padding.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr))
    throw MachineError(errc::kDeviceIoError, "PNG encoding failed");
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr))
    throw MachineError(errc::kDeviceIoError, "PNG encoding failed");
  bytes.resize(size);
  return bytes;
}

namespace {

// Writes `bytes` to the file open as `file`; a failure removes a regular file and throws.
void WriteOpened(std::FILE* file, const std::string& bytes, const std::filesystem::path& path) {
  // Only a regular file is removed after a failure; a device stays where it is.
  struct stat info {};
  // Asked now because the descriptor is gone after fclose.
  bool regular = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved at once, since fflush and fclose may overwrite errno.
  int e = errno;
  // fwrite may leave bytes in the stream's buffer, so a full disk can show up only here or in
  // fclose. Testing ok keeps the first error as the one reported.
  if (std::fflush(file) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    if (regular) std::remove(path.c_str());
    throw MachineError(codeForErrno(e), path.string());
  }
}

}  // namespace

void WritePng(const Screen& screen, const std::filesystem::path& path) {
  // Encoding comes before fopen because "wb" empties an existing file: if encoding throws, the old
  // picture survives.
  std::string bytes = EncodePng(RenderAsShown(screen));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw MachineError(codeForErrno(errno), path.string());
  WriteOpened(file, bytes, path);
}

bool WritePngAsNewFile(const Screen& screen, const std::filesystem::path& path) {
  std::string bytes = EncodePng(RenderAsShown(screen));
  // O_EXCL joins the test for an existing name and the creation in one step, so no other process
  // can slip a file in between.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw MachineError(codeForErrno(errno), path.string());
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    // Kept before the cleanup calls, which may change errno.
    const int e = errno;
    ::close(fd);
    std::remove(path.c_str());
    throw MachineError(codeForErrno(e), path.string());
  }
  WriteOpened(file, bytes, path);
  return true;
}

}  // namespace platform
