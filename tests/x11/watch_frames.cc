// Watches a window as fast as the X server hands out its pixels and prints one line for each frame
// that differs from the one before: milliseconds since the start, then the share of lit pixels and
// of blue pixels (the PC's text background), each in thousandths of the pixels sampled. A frame
// shown for a single refresh (some 16 ms) is seen: one look takes a few milliseconds.
// Usage: watch-frames WINDOW_ID SECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: watch-frames WINDOW_ID SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "watch-frames: no X display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  long lastLit = -1, lastBlue = -1;
  while (elapsed() < seconds) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) break;  // the window has gone
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) continue;
    // Every other pixel of every other row: a frame's text or lines are never that thin.
    long lit = 0, blue = 0, sampled = 0;
    for (int y = 0; y < attributes.height; y += 2)
      for (int x = 0; x < attributes.width; x += 2) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const int r = static_cast<int>((pixel >> 16) & 255),
                  g = static_cast<int>((pixel >> 8) & 255), b = static_cast<int>(pixel & 255);
        ++sampled;
        if (r > 60 || g > 60 || b > 60) ++lit;
        if (b > 120 && r < 60 && g < 60) ++blue;
      }
    XDestroyImage(image);
    if (sampled == 0) continue;
    // A frame with a single lit pixel in a thousand still counts as lit.
    lit = lit == 0 ? 0 : 1 + lit * 999 / sampled;
    blue = blue == 0 ? 0 : 1 + blue * 999 / sampled;
    if (lit == lastLit && blue == lastBlue) continue;
    lastLit = lit;
    lastBlue = blue;
    std::printf("%ld %ld %ld\n", static_cast<long>(elapsed() * 1000), lit, blue);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
