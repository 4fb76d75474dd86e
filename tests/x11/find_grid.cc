// Finds the long straight lines of a plot in a screenshot: prints the columns of vertical lines and
// the rows of horizontal lines, each at least MIN_LENGTH lit pixels in one run. Neighbouring
// columns or rows that all qualify are one line, reported by its first.
// Usage: find-grid PNG MIN_LENGTH
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool lit(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] > 60 || p[1] > 60 || p[2] > 60;
  }
};

bool load(const char* path, Picture& picture) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

std::string lines(int count, int across, int minLength, bool (*litAt)(const Picture&, int, int),
                  const Picture& picture) {
  std::string out;
  bool previous = false;
  for (int i = 0; i < count; ++i) {
    int run = 0, longest = 0;
    for (int j = 0; j < across; ++j) {
      run = litAt(picture, i, j) ? run + 1 : 0;
      if (run > longest) longest = run;
    }
    bool line = longest >= minLength;
    if (line && !previous) out += " " + std::to_string(i);
    previous = line;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: find-grid PNG MIN_LENGTH\n");
    return 2;
  }
  Picture picture;
  if (!load(argv[1], picture)) {
    std::fprintf(stderr, "find-grid: cannot read %s\n", argv[1]);
    return 2;
  }
  int minLength = std::atoi(argv[2]);
  std::string vertical = lines(
      picture.width, picture.height, minLength,
      [](const Picture& p, int x, int y) { return p.lit(x, y); }, picture);
  std::string horizontal = lines(
      picture.height, picture.width, minLength,
      [](const Picture& p, int y, int x) { return p.lit(x, y); }, picture);
  std::printf("size %d %d\nvertical%s\nhorizontal%s\n", picture.width, picture.height,
              vertical.c_str(), horizontal.c_str());
  return 0;
}
