#include "gfx/graphics_ops.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/numbers.h"
#include "app/state.h"
#include "pc/graphics.h"
#include "pc/run_error.h"

namespace runa {
namespace {

using platform::kGraphicsHeight;
using platform::kGraphicsWidth;

void requireGraphics() {
  if (pc.mode != platform::Mode::Graphics) platform::raiseError(platform::err::kIllegalFunctionCall);
}

int pixelColour(float colour) {
  const int c = rnd(colour);
  if (c < 0 || c > 3) platform::raiseError(platform::err::kIllegalFunctionCall);
  return c;
}

void plot(int x, int y, int colour) { platform::setPixel(pc.memory, x, y, colour); }

// Bresenham's line: every step moves one pixel along the longer axis.
void rasterLine(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// The midpoint ellipse: an 8-connected outline reaching exactly (cx +- a, cy)
// and (cx, cy +- b), so a 4-connected fill from inside never leaks out.
void rasterEllipse(int cx, int cy, std::int64_t a, std::int64_t b, int colour) {
  if (a == 0 || b == 0) {
    rasterLine(cx - static_cast<int>(a), cy - static_cast<int>(b), cx + static_cast<int>(a),
               cy + static_cast<int>(b), colour);
    return;
  }
  const auto plot4 = [&](std::int64_t x, std::int64_t y) {
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    plot(cx + px, cy + py, colour);
    plot(cx - px, cy + py, colour);
    plot(cx + px, cy - py, colour);
    plot(cx - px, cy - py, colour);
  };
  const std::int64_t a2 = a * a, b2 = b * b;
  std::int64_t x = 0, y = b;
  // Decision values are kept four times over to stay whole.
  std::int64_t d = 4 * b2 - 4 * a2 * b + a2;
  while (b2 * x < a2 * y) {
    plot4(x, y);
    ++x;
    if (d < 0) {
      d += 4 * (2 * b2 * x + b2);
    } else {
      --y;
      d += 4 * (2 * b2 * x - 2 * a2 * y + b2);
    }
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    if (d > 0) {
      d += 4 * (a2 - 2 * a2 * y);
    } else {
      ++x;
      d += 4 * (2 * b2 * x - 2 * a2 * y + a2);
    }
  }
}

// A scan-line flood fill over 4-connected pixels that are not `colour`.
void floodFill(int x, int y, int colour) {
  if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) return;
  const auto open = [&](int px, int py) { return platform::getPixel(pc.memory, px, py) != colour; };
  if (!open(x, y)) return;
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kGraphicsWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) plot(px, sy, colour);
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kGraphicsHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !inRun) seeds.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
}

void circle(float x, float y, float radius, float colour, int aspect256) {
  requireGraphics();
  const int cx = rnd(x), cy = rnd(y), r = rnd(radius), c = pixelColour(colour);
  if (r < 0) platform::raiseError(platform::err::kIllegalFunctionCall);
  std::int64_t a = r, b = r;
  // The radius that the aspect shortens is rounded to the nearest pixel.
  const auto scaled = [](std::int64_t value, std::int64_t num, std::int64_t den) {
    return (2 * value * num + den) / (2 * den);
  };
  if (aspect256 <= 256)
    b = scaled(r, aspect256, 256);
  else
    a = scaled(r, 256, aspect256);
  rasterEllipse(cx, cy, a, b, c);
  pc.graphics.lastX = x;
  pc.graphics.lastY = y;
}

}  // namespace

void screengraphics() {
  pc.setMode(platform::Mode::Graphics);
  pc.cls();
}

void drawline(float x1, float y1, float x2, float y2, float colour) {
  requireGraphics();
  const int c = pixelColour(colour);
  rasterLine(rnd(x1), rnd(y1), rnd(x2), rnd(y2), c);
  pc.graphics.lastX = x2;
  pc.graphics.lastY = y2;
}

void drawline(float x2, float y2, float colour) {
  drawline(pc.graphics.lastX, pc.graphics.lastY, x2, y2, colour);
}

void drawcircle(float x, float y, float radius, float colour) {
  circle(x, y, radius, colour, pc.graphics.aspect256);
}

void drawcircle(float x, float y, float radius, float colour, float aspect) {
  if (!(aspect > 0) || aspect > 32767) platform::raiseError(platform::err::kIllegalFunctionCall);
  // Exact in a float: times a power of two, and below 2^23.
  const int steps = static_cast<int>(nearestEven(aspect * 256));
  circle(x, y, radius, colour, steps);
}

void paintarea(float x, float y, float colour) {
  requireGraphics();
  floodFill(rnd(x), rnd(y), pixelColour(colour));
  pc.graphics.lastX = x;
  pc.graphics.lastY = y;
}

void drawtext(float row, float column, std::string_view text) {
  requireGraphics();
  pc.locate(rnd(row), rnd(column));
  pc.print(text);
}

void playtone(float frequency, float ticks) {
  pc.tone(static_cast<double>(frequency), static_cast<double>(ticks) / 18.2);
}

}  // namespace runa
