#include "src/pdfium/text_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "src/pdfium/line_end_hyphen.h"
#include "src/pdfium/reading_order.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

bool IsLineEnd(char32_t c) {
  return c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029;
}

bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Control characters and non-characters carry nothing to read or select.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF;
}

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

double Radians(int32_t degrees) {
  return degrees * std::numbers::pi / 180;
}

// The run being gathered, in its own frame: `u` along the text, `n` across it towards the
// bottom of the glyphs.
class OpenRun {
 public:
  OpenRun(const LayoutChar& c, RunBreak before)
      : angle_(c.angle),
        u_{std::cos(Radians(c.angle)), std::sin(Radians(c.angle))},
        n_{-u_.y, u_.x},
        baseline_(Across(c.origin)),
        font_size_(c.font_size),
        before_(before) {
    Add(c, /*space_before=*/false);
  }

  // Whether `c` lies along this run's line: the same angle, and for a character of the run's
  // size the same baseline; for one of another size, across at least half of the lower of the two.
  bool OnItsLine(const LayoutChar& c) const {
    if (c.angle != angle_)
      return false;
    auto [u0, u1, n0, n1] = Extent(c);
    if (SameSize(c.font_size))
      return std::abs(Across(c.origin) - baseline_) <= 0.3 * std::max(n1_ - n0_, n1 - n0);
    return std::min(n1, n1_) - std::max(n0, n0_) >= 0.5 * std::min(n1 - n0, n1_ - n0_);
  }

  // Whether `c` continues this run rather than starting the next: on its line, and within about
  // an em of the run. A wide gap either way (the next column of a table) starts another run.
  bool Continues(const LayoutChar& c) const {
    if (!OnItsLine(c))
      return false;
    auto [u0, u1, n0, n1] = Extent(c);
    const double em = std::max(n1_ - n0_, n1 - n0);
    // Either way along the line, or within the run: right-to-left text comes as read or as drawn.
    return u0 - u1_ <= em && u0_ - u1 <= em;
  }

  bool EndsInLineEndHyphen() const { return ends_in_hyphen_; }

  // Whether `other`, a later run of the same line, meets this one and both hold right-to-left
  // text: the pieces of one stretch of such text that the engine listed out of order.
  bool Meets(const OpenRun& other) const {
    const double em = std::max(n1_ - n0_, other.n1_ - other.n0_);
    return other.angle_ == angle_ && other.u0_ - u1_ <= em && u0_ - other.u1_ <= em &&
           HasRightToLeft() && other.HasRightToLeft();
  }

  void Merge(OpenRun&& other) {
    u0_ = std::min(u0_, other.u0_), u1_ = std::max(u1_, other.u1_);
    n0_ = std::min(n0_, other.n0_), n1_ = std::max(n1_, other.n1_);
    chars_.insert(chars_.end(), other.chars_.begin(), other.chars_.end());
    ends_in_hyphen_ = other.ends_in_hyphen_;
  }

  void Add(const LayoutChar& c, bool space_before) {
    auto [u0, u1, n0, n1] = Extent(c);
    if (chars_.empty()) {
      u0_ = u0, u1_ = u1, n0_ = n0, n1_ = n1;
    } else {
      u0_ = std::min(u0_, u0), u1_ = std::max(u1_, u1);
      n0_ = std::min(n0_, n0), n1_ = std::max(n1_, n1);
    }
    chars_.push_back({.code = c.code, .u0 = u0, .u1 = u1, .space_before = space_before});
    ends_in_hyphen_ = c.line_end_hyphen;
  }

  // `ends_in_hyphen`: the word of its last hyphen goes on in the next run.
  TextRun Finish(float width, float height, bool ends_in_hyphen) && {
    // The corner where the run begins, at the top of its glyphs.
    double x = u0_ * u_.x + n0_ * n_.x;
    double y = u0_ * u_.y + n0_ * n_.y;
    return TextRun{.text = ReadingText(chars_, n1_ - n0_),
                   .x = static_cast<float>(x / width),
                   .y = static_cast<float>(y / height),
                   .w = static_cast<float>((u1_ - u0_) / width),
                   .h = static_cast<float>((n1_ - n0_) / height),
                   .angle = angle_,
                   .before = before_,
                   .hyphen = ends_in_hyphen && ends_in_hyphen_};
  }

 private:
  struct Span {
    double u0, u1, n0, n1;
  };

  bool HasRightToLeft() const {
    return std::ranges::any_of(chars_, [](const PlacedChar& c) { return IsRightToLeft(c.code); });
  }

  double Along(DisplayPoint p) const { return p.x * u_.x + p.y * u_.y; }
  double Across(DisplayPoint p) const { return p.x * n_.x + p.y * n_.y; }

  // The character's box projected on the run's frame.
  Span Extent(const LayoutChar& c) const {
    const DisplayPoint corners[] = {
        {c.left, c.top}, {c.right, c.top}, {c.left, c.bottom}, {c.right, c.bottom}};
    Span span{Along(corners[0]), Along(corners[0]), Across(corners[0]), Across(corners[0])};
    for (const DisplayPoint& p : corners) {
      span.u0 = std::min(span.u0, Along(p)), span.u1 = std::max(span.u1, Along(p));
      span.n0 = std::min(span.n0, Across(p)), span.n1 = std::max(span.n1, Across(p));
    }
    return span;
  }

  bool SameSize(double size) const {
    if (!(size > 0) || !(font_size_ > 0))
      return true;
    const double ratio = size / font_size_;
    return ratio > 0.9 && ratio < 1.0 / 0.9;
  }

  int32_t angle_;
  DisplayPoint u_, n_;
  double baseline_;
  double font_size_;
  RunBreak before_;
  double u0_ = 0, u1_ = 0, n0_ = 0, n1_ = 0;
  std::vector<PlacedChar> chars_;
  bool ends_in_hyphen_ = false;
};

// The character's direction on the displayed page, in whole degrees.
int32_t DisplayAngle(const PageGeometry& geometry, float radians) {
  DisplayPoint d = geometry.TurnDirection(std::cos(radians), std::sin(radians));
  auto degrees = static_cast<int32_t>(std::lround(std::atan2(d.y, d.x) * 180 / std::numbers::pi));
  return (degrees % 360 + 360) % 360;
}

// The character's box in page space: the loose box (the font's full height, the same for every
// character of a line) for level text, the glyph's own box otherwise, where the loose box does not
// follow the turn. Nullopt when the engine gives neither.
std::optional<FpdfRectF> CharBox(FpdfTextPage text, int index, float radians) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfRectF box{};
  if (std::abs(std::sin(radians)) < 0.02f && pdfium.FPDFText_GetLooseCharBox(text, index, &box) &&
      box.left != box.right && box.top != box.bottom) {
    return box;
  }
  double left = 0, right = 0, bottom = 0, top = 0;
  if (!pdfium.FPDFText_GetCharBox(text, index, &left, &right, &bottom, &top))
    return std::nullopt;
  return FpdfRectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                   static_cast<float>(bottom)};
}

// Every character of the text page, the drawn ones placed on the displayed page.
std::vector<LayoutChar> ReadChars(FpdfTextPage text, const PageGeometry& geometry) {
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDFText_CountChars(text);
  std::vector<LayoutChar> chars;
  chars.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    LayoutChar c{.code = pdfium.FPDFText_GetUnicode(text, i),
                 .generated = pdfium.FPDFText_IsGenerated(text, i) == 1};
    // Characters beyond the first 65,536 may come as two halves.
    if (IsHighSurrogate(c.code) && i + 1 < count) {
      char32_t low = pdfium.FPDFText_GetUnicode(text, i + 1);
      if (IsLowSurrogate(low)) {
        c.code = 0x10000 + ((c.code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (IsLineEndHyphen(c.code, c.generated)) {
      c.code = '-';
      c.line_end_hyphen = true;
    }
    if (c.generated || IsSpace(c.code) || IsLineEnd(c.code) || IsInvisible(c.code)) {
      chars.push_back(c);
      continue;
    }
    float radians = std::max(0.0f, pdfium.FPDFText_GetCharAngle(text, i));
    std::optional<FpdfRectF> box = CharBox(text, i, radians);
    if (!box)
      continue;
    DisplayPoint a = geometry.ToDisplay(box->left, box->top);
    DisplayPoint b = geometry.ToDisplay(box->right, box->bottom);
    c.left = std::min(a.x, b.x), c.right = std::max(a.x, b.x);
    c.top = std::min(a.y, b.y), c.bottom = std::max(a.y, b.y);
    double x = 0, y = 0;
    c.origin = pdfium.FPDFText_GetCharOrigin(text, i, &x, &y) ? geometry.ToDisplay(x, y)
                                                              : DisplayPoint{c.left, c.bottom};
    c.font_size = pdfium.FPDFText_GetFontSize(text, i);
    c.angle = DisplayAngle(geometry, radians);
    chars.push_back(c);
  }
  return chars;
}

}  // namespace

std::vector<TextRun> BuildTextRuns(const std::vector<LayoutChar>& chars,
                                   float width,
                                   float height) {
  std::vector<TextRun> runs;
  // The runs of the line being read; the last one is open.
  std::vector<OpenRun> line;
  // Ends the line: right-to-left runs that meet become one (the engine may list the words of
  // such a line in any order); `hyphen`: its last word goes on in the next line.
  auto finish_line = [&](bool hyphen) {
    std::vector<OpenRun> merged;
    for (OpenRun& run : line) {
      if (!merged.empty() && merged.back().Meets(run))
        merged.back().Merge(std::move(run));
      else
        merged.push_back(std::move(run));
    }
    for (size_t i = 0; i < merged.size(); ++i)
      runs.push_back(std::move(merged[i]).Finish(width, height, hyphen && i + 1 == merged.size()));
    line.clear();
  };
  // Since the last drawn character: a space, a line end.
  bool space = false;
  bool line_end = false;
  for (const LayoutChar& c : chars) {
    if (IsLineEnd(c.code)) {
      line_end = true;
      continue;
    }
    if (c.generated || IsSpace(c.code)) {
      space = true;
      continue;
    }
    if (IsInvisible(c.code))
      continue;
    if (line.empty()) {
      line.emplace_back(c, RunBreak::kLine);
    } else if (line.back().Continues(c)) {
      // Also across a line end the engine made there: a superscript is no line of its own.
      line.back().Add(c, space);
    } else if (!line_end && line.back().OnItsLine(c)) {
      line.emplace_back(c, RunBreak::kSpace);
    } else {
      // The engine marks the hyphen of a word broken at a line's end, with or without a line end
      // after it.
      const bool hyphen = line.back().EndsInLineEndHyphen();
      finish_line(hyphen);
      line.emplace_back(c, hyphen ? RunBreak::kDirect : RunBreak::kLine);
    }
    space = line_end = false;
  }
  finish_line(/*hyphen=*/false);
  return runs;
}

Result<TextLayout> ReadTextLayout(OpenDocument& doc, uint64_t index) {
  auto loaded = LoadPageText(doc, index);
  if (!loaded)
    return Fail(std::move(loaded.error()));
  const PageGeometry geometry = PageGeometry::Of(loaded->page.get());
  if (!(geometry.width() > 0) || !(geometry.height() > 0))
    return TextLayout{};
  return TextLayout{.runs = BuildTextRuns(ReadChars(loaded->text.get(), geometry), geometry.width(),
                                          geometry.height())};
}

}  // namespace pellam
