// Writes a generated photograph and its depth map, as a phone or a depth tool
// gives them: bench_make_depth_scene WIDTH HEIGHT PHOTO.ppm DEPTH.png. The
// photograph has what costs a view maker what a real one costs: a slanted
// ground and wall (depth changing smoothly), shapes standing at many depths
// with hard edges (holes behind each), texture and sensor-like noise; the
// depth map is 8-bit grey, near white.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Shape {
    double x, y, rx, ry;
    uint8_t depth, r, g, b;
};

bool WriteGreyPng(const char* path, const std::vector<uint8_t>& grey, int w, int h) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, grey.data() + size_t(y) * w);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_make_depth_scene WIDTH HEIGHT PHOTO.ppm DEPTH.png\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    if (w < 16 || h < 16 || w > 20000 || h > 20000)
        return 2;
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Shape> shapes(40);
    for (Shape& s : shapes) {
        s = {u(random) * w,
             u(random) * h * 0.9,
             0.03 * w + u(random) * 0.08 * w,
             0.04 * h + u(random) * 0.12 * h,
             uint8_t(90 + u(random) * 160),
             uint8_t(u(random) * 255),
             uint8_t(u(random) * 255),
             uint8_t(u(random) * 255)};
    }
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<uint8_t> rgb(size_t(w) * 3), grey(size_t(w) * h);
    FILE* photo = std::fopen(argv[3], "wb");
    if (!photo)
        return 1;
    std::fprintf(photo, "P6\n%d %d\n255\n", w, h);
    const double horizon = 0.55 * h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A wall far off above the horizon, the ground coming nearer below it.
            double depth =
                y < horizon ? 30 + 20.0 * x / w : 30 + 120.0 * (y - horizon) / (h - horizon);
            double r = 120 + 40 * std::sin(x * 0.05) * std::cos(y * 0.031);
            double g = 140 + 30 * std::sin(y * 0.07 + x * 0.011);
            double b = y < horizon ? 170 : 90 + 30 * std::sin(x * 0.13);
            for (const Shape& s : shapes) {
                const double dx = (x - s.x) / s.rx, dy = (y - s.y) / s.ry;
                if (dx * dx + dy * dy < 1.0 && s.depth > depth) {
                    depth = s.depth;
                    const double shade = 0.75 + 0.25 * std::sin(x * 0.09 + y * 0.05);
                    r = s.r * shade;
                    g = s.g * shade;
                    b = s.b * shade;
                }
            }
            const double n = noise(random);
            rgb[3 * x] = uint8_t(std::clamp(r + n, 0.0, 255.0));
            rgb[3 * x + 1] = uint8_t(std::clamp(g + n, 0.0, 255.0));
            rgb[3 * x + 2] = uint8_t(std::clamp(b + n, 0.0, 255.0));
            grey[size_t(y) * w + x] = uint8_t(depth);
        }
        std::fwrite(rgb.data(), 1, rgb.size(), photo);
    }
    if (std::fclose(photo) != 0)
        return 1;
    return WriteGreyPng(argv[4], grey, w, h) ? 0 : 1;
}
