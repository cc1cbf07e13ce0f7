// Build step: writes the application icon as PNG files for the hicolor theme,
// OUT/<size>x<size>/apps/<name>.png for each size given.
//   zu_icons OUT NAME 16 24 32 48 64 128 256
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/mark.hpp"
#include "platform/gtk/icons.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: zu_icons OUT NAME SIZE...\n", stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  const zu::Mark mark = zu::product_mark();
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "zu_icons: bad size %s\n", argv[i]);
      return 2;
    }
    const auto folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(folder);
    cairo_surface_t* surface = zu::gtk::draw_app_icon(mark, size);
    const auto file = (folder / (name + ".png")).string();
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "zu_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
