#include "lib/mark.hpp"

#include "product.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

namespace zu {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<char> command() {
    skip();
    if (at_ >= text_.size() || !std::isalpha(static_cast<unsigned char>(text_[at_]))) return std::nullopt;
    return text_[at_++];
  }

  std::optional<double> number() {
    skip();
    if (at_ >= text_.size()) return std::nullopt;
    const std::string rest(text_.substr(at_, 32));
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return std::nullopt;
    at_ += static_cast<std::size_t>(end - rest.c_str());
    return value;
  }

  bool more_numbers() {
    skip();
    return at_ < text_.size() && !std::isalpha(static_cast<unsigned char>(text_[at_]));
  }

 private:
  void skip() {
    while (at_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[at_])) || text_[at_] == ',')) ++at_;
  }
  std::string_view text_;
  std::size_t at_ = 0;
};

// An SVG endpoint arc with equal radii and no rotation, as a centre and two angles.
MarkStep arc_step(double x1, double y1, double r, bool large, bool sweep, double x2, double y2) {
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const double d2 = dx * dx + dy * dy;
  r = std::max(r, std::sqrt(d2));
  double k = std::sqrt(std::max(0.0, (r * r - d2) / d2));
  if (large == sweep) k = -k;
  const double cx = (x1 + x2) / 2 + k * dy, cy = (y1 + y2) / 2 - k * dx;
  MarkStep step{MarkStep::Kind::arc, cx, cy, r, std::atan2(y1 - cy, x1 - cx), std::atan2(y2 - cy, x2 - cx), sweep};
  return step;
}

}  // namespace

std::string_view mark_path() { return mark_svg_path; }

Mark product_mark() { return {parse_path(mark_path()), mark_width, mark_height}; }

std::vector<MarkStep> parse_path(std::string_view d) {
  std::vector<MarkStep> steps;
  Reader in(d);
  double x = 0, y = 0, start_x = 0, start_y = 0;
  while (const auto c = in.command()) {
    bool first = true;  // after M, further pairs are lines
    do {
      switch (*c) {
        case 'M':
        case 'L': {
          const auto nx = in.number(), ny = in.number();
          if (!nx || !ny) return steps;
          x = *nx, y = *ny;
          const bool move = *c == 'M' && first;
          steps.push_back({move ? MarkStep::Kind::move : MarkStep::Kind::line, x, y});
          if (move) start_x = x, start_y = y;
          break;
        }
        case 'H':
        case 'V': {
          const auto v = in.number();
          if (!v) return steps;
          (*c == 'H' ? x : y) = *v;
          steps.push_back({MarkStep::Kind::line, x, y});
          break;
        }
        case 'A': {
          const auto rx = in.number(), ry = in.number(), rotation = in.number(), large = in.number(),
                     sweep = in.number(), nx = in.number(), ny = in.number();
          if (!rx || !ry || !rotation || !large || !sweep || !nx || !ny) return steps;
          steps.push_back(arc_step(x, y, *rx, *large != 0, *sweep != 0, *nx, *ny));
          x = *nx, y = *ny;
          break;
        }
        case 'Z':
        case 'z':
          steps.push_back({MarkStep::Kind::close, start_x, start_y});
          x = start_x, y = start_y;
          break;
        default:
          return steps;
      }
      first = false;
    } while (*c != 'Z' && *c != 'z' && in.more_numbers());
  }
  return steps;
}

}  // namespace zu
