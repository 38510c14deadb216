// Writes one view of a generated stereo sequence as a binary PPM on standard
// output: bench_make_views WIDTH HEIGHT VIEW COUNT. The content is meant to
// cost a JPEG codec what a photograph costs: smooth gradients, shapes with
// soft edges at several depths (each view sees them shifted a little more, as
// a camera moving sideways would) and fine sensor-like noise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Shape {
    double x, y, rx, ry, depth;
    uint8_t r, g, b;
    bool ellipse;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_make_views WIDTH HEIGHT VIEW COUNT > view.ppm\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const int view = std::atoi(argv[3]), count = std::atoi(argv[4]);
    if (w < 1 || h < 1 || w > 20000 || h > 20000 || count < 1)
        return 2;

    // The scene is the same for every view; only the parallax differs.
    std::mt19937 scene(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Shape> shapes(60);
    for (Shape& s : shapes) {
        s = {u(scene) * w,
             u(scene) * h,
             0.02 * w + u(scene) * 0.12 * w,
             0.02 * h + u(scene) * 0.15 * h,
             u(scene),
             uint8_t(u(scene) * 255),
             uint8_t(u(scene) * 255),
             uint8_t(u(scene) * 255),
             u(scene) < 0.6};
    }
    const double parallax = (view - (count - 1) * 0.5) * 0.004 * w;  // pixels at depth 1

    std::mt19937 noise(777 + view);
    std::vector<double> line(3 * static_cast<size_t>(w));
    std::vector<uint8_t> row(line.size());
    std::printf("P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y) {
        // Sky-to-ground gradient with a slow wave.
        for (int x = 0; x < w; ++x) {
            double* p = &line[3 * static_cast<size_t>(x)];
            p[0] = 60 + 120.0 * y / h + 20 * std::sin(x * 0.004 + y * 0.002);
            p[1] = 90 + 80.0 * x / w + 15 * std::cos(y * 0.003);
            p[2] = 200 - 110.0 * y / h;
        }
        // Shapes back to front, each only over its own span of the row.
        for (const Shape& s : shapes) {
            const double dy = (y - s.y) / s.ry;
            if (dy <= -1.0 || dy >= 1.0)
                continue;
            const double cx = s.x + parallax * s.depth;
            const int x0 = std::max(0, static_cast<int>(cx - s.rx));
            const int x1 = std::min(w - 1, static_cast<int>(cx + s.rx) + 1);
            for (int x = x0; x <= x1; ++x) {
                const double dx = (x - cx) / s.rx;
                const double d = s.ellipse ? dx * dx + dy * dy : std::max(dx * dx, dy * dy);
                if (d >= 1.0)
                    continue;
                const double a = d > 0.85 ? (1.0 - d) / 0.15 : 1.0;  // soft edge
                const double shade = 0.75 + 0.25 * dy;
                double* p = &line[3 * static_cast<size_t>(x)];
                p[0] = p[0] * (1 - a) + a * s.r * shade;
                p[1] = p[1] * (1 - a) + a * s.g * shade;
                p[2] = p[2] * (1 - a) + a * s.b * shade;
            }
        }
        for (size_t i = 0; i < line.size(); ++i) {
            const int n = static_cast<int>(noise() % 17) - 8;
            row[i] = static_cast<uint8_t>(std::clamp(line[i] + n, 0.0, 255.0));
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}
