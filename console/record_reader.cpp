#include "console/record_reader.hpp"

#include <algorithm>
#include <cstring>

#include "console/layout.hpp"
#include "console/number.hpp"

namespace rt {

using record_detail::Step;

namespace {

// Columns are 0-based and saturate here, far beyond any line, so that no
// repeat count or tab position can overflow.
constexpr std::int64_t far = std::int64_t{1} << 61;

std::int64_t clamp(std::int64_t v) { return v < -far ? -far : (v > far ? far : v); }

std::int64_t times(std::int64_t a, std::int64_t r) {
  if (a == 0 || r == 0) return 0;
  if ((a > 0 ? a : -a) > far / r) return a > 0 ? far : -far;
  return a * r;
}

// A change of column: p becomes max(p + a, b), b >= 0.  X, TR and TL are
// (n, 0), (-n, 0); Tn is (-far, n - 1).  These compose and repeat in closed
// form, so a group of moves costs one step however often it repeats.
struct Move {
  std::int64_t a = 0, b = 0;

  Move then(const Move& g) const { return {clamp(a + g.a), std::max(clamp(b + g.a), g.b)}; }
  Move repeated(std::int64_t r) const {
    if (a >= 0) return {times(a, r), clamp(b + times(a, r - 1))};
    return {times(a, r), b};
  }
  std::int64_t apply(std::int64_t p) const { return std::min(std::max(p + a, b), far); }
};

// What a group without data descriptors, "/" or texts does: its moves, and
// the scale factor and blank mode it leaves.
struct Effect {
  Move move;
  bool colon = false;
  bool sets_scale = false;
  int scale = 0;
  bool sets_blank = false;
  bool zero = false;

  void then(const Effect& e) {
    move = move.then(e.move);
    colon = colon || e.colon;
    if (e.sets_scale) { sets_scale = true; scale = e.scale; }
    if (e.sets_blank) { sets_blank = true; zero = e.zero; }
  }
};

using layout::Desc;
using layout::Op;

Move move_of(const Desc& d) {
  switch (d.op) {
    case Op::X: case Op::TR: return {d.w, 0};
    case Op::TL: return {-std::int64_t{d.w}, 0};
    case Op::T: return {-far, std::int64_t{d.w} - 1};
    default: return {};
  }
}

// Whether a list holds something that reads, ends a line or fails.
bool acts(const std::vector<Desc>& list) {
  for (const Desc& d : list) {
    if (layout::is_data(d.op) || d.op == Op::Slash || d.op == Op::Text) return true;
    if (d.op == Op::Group && acts(d.group)) return true;
  }
  return false;
}

Effect effect_of(const std::vector<Desc>& list) {
  Effect out;
  for (const Desc& d : list) {
    Effect e;
    switch (d.op) {
      case Op::X: case Op::TR: case Op::TL: case Op::T: e.move = move_of(d); break;
      case Op::Colon: e.colon = true; break;
      case Op::Scale: e.sets_scale = true; e.scale = d.w; break;
      case Op::BlankNull: case Op::BlankZero: e.sets_blank = true; e.zero = d.op == Op::BlankZero; break;
      case Op::Group: e = effect_of(d.group); e.move = e.move.repeated(d.repeat); break;
      default: break;   // SP, SS, S
    }
    out.then(e);
  }
  return out;
}

Step::Field field_of(Op op) {
  switch (op) {
    case Op::I: return Step::Field::Int;
    case Op::Z: return Step::Field::Hex;
    case Op::L: return Step::Field::Logical;
    case Op::A: return Step::Field::Text;
    case Op::G: return Step::Field::General;
    default: return Step::Field::Real;
  }
}

void compile_list(const std::vector<Desc>& list, std::vector<Step>& out);

void emit(const Effect& e, std::vector<Step>& out) {
  Step s;
  if (e.colon) { s.kind = Step::Kind::Colon; out.push_back(s); }
  if (e.move.a != 0 || e.move.b != 0) {
    s.kind = Step::Kind::Move;
    s.a = e.move.a;
    s.b = e.move.b;
    out.push_back(s);
  }
  if (e.sets_scale) { s = Step{}; s.kind = Step::Kind::Scale; s.w = e.scale; out.push_back(s); }
  if (e.sets_blank) { s = Step{}; s.kind = Step::Kind::Blank; s.zero = e.zero; out.push_back(s); }
}

void compile_one(const Desc& d, std::vector<Step>& out) {
  Step s;
  if (layout::is_data(d.op)) {
    s.kind = Step::Kind::Field;
    s.field = field_of(d.op);
    s.repeat = d.repeat;
    s.w = d.w;
    s.d = d.d < 0 ? 0 : d.d;
    out.push_back(s);
    return;
  }
  switch (d.op) {
    case Op::Group:
      if (!acts(d.group)) {
        // Only moves and modes: one closed-form step, and a ":" placed first
        // (with no items left it stops the read wherever it stands).
        Effect e = effect_of(d.group);
        e.move = e.move.repeated(d.repeat);
        emit(e, out);
        return;
      }
      {
        std::size_t at = out.size();
        s.kind = Step::Kind::Group;
        s.repeat = d.repeat;
        out.push_back(s);
        compile_list(d.group, out);
        out[at].end = static_cast<std::uint32_t>(out.size());
      }
      return;
    case Op::Slash: s.kind = Step::Kind::Slash; s.repeat = d.repeat; break;
    case Op::Text: s.kind = Step::Kind::Literal; break;
    case Op::X: case Op::TR: case Op::TL: case Op::T: {
      Effect e;
      e.move = move_of(d);
      emit(e, out);
      return;
    }
    case Op::Colon: s.kind = Step::Kind::Colon; break;
    case Op::Scale: s.kind = Step::Kind::Scale; s.w = d.w; break;
    case Op::BlankNull: case Op::BlankZero: s.kind = Step::Kind::Blank; s.zero = d.op == Op::BlankZero; break;
    default: return;   // SP, SS, S: nothing on input
  }
  out.push_back(s);
}

void compile_list(const std::vector<Desc>& list, std::vector<Step>& out) {
  for (const Desc& d : list) compile_one(d, out);
}

// --- Fields ---------------------------------------------------------------

bool is_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// Under BZ the blanks that pad a short line read as zeros too.  They are
// appended to the visible part of the field (which holds a non-blank), at
// most `keep` of them: beyond that, more zeros in an exponent or an integer
// change nothing (either is already out of range), a mantissa with a point
// keeps its value, and the zeros dropped from a mantissa without a point are
// made up for by lowering the implied decimals.
constexpr std::int64_t keep = 12;

class PaddedField {
 public:
  PaddedField(const PaddedField&) = delete;
  PaddedField& operator=(const PaddedField&) = delete;
  PaddedField(std::string_view visible, std::int64_t padding) {
    std::size_t first = visible.find_first_not_of(' ');
    std::string_view digits = visible.substr(first);
    const std::int64_t tail = std::min(padding, keep);
    dropped_ = padding - tail;
    std::size_t n = digits.size() + static_cast<std::size_t>(tail);
    char* p = n <= sizeof small_ ? small_ : (large_.resize(n), large_.data());
    std::memcpy(p, digits.data(), digits.size());
    std::memset(p + digits.size(), ' ', static_cast<std::size_t>(tail));
    text_ = std::string_view(p, n);
    plain_mantissa_ = digits.find_first_of(".EeDd") == std::string_view::npos &&
                      digits.find_first_of("+-", 1) == std::string_view::npos;
  }
  std::string_view text() const { return text_; }
  // Decimals to pass for `d` implied decimals.
  int decimals(int d) const { return plain_mantissa_ ? static_cast<int>(d - dropped_) : d; }

 private:
  char small_[128];
  std::string large_;
  std::string_view text_;
  std::int64_t dropped_ = 0;
  bool plain_mantissa_ = false;
};

bool read_real(std::string_view visible, std::int64_t padding, int d, int scale, bool zero, double& v) {
  if (!zero || padding == 0 || is_blank(visible)) return fnum::read_real_field(visible, d, scale, zero, v);
  PaddedField f(visible, padding);
  return fnum::read_real_field(f.text(), f.decimals(d), scale, true, v);
}

bool read_int(std::string_view visible, std::int64_t padding, bool zero, std::int32_t& v) {
  if (!zero || padding == 0 || is_blank(visible)) return fnum::read_int_field(visible, zero, v);
  PaddedField f(visible, padding);
  return fnum::read_int_field(f.text(), true, v);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A hexadecimal bit pattern of at most 32 bits.
bool read_hex(std::string_view visible, std::int64_t padding, bool zero, std::int32_t& v) {
  std::uint64_t n = 0;
  bool any = false;
  auto digit = [&](int h) {
    n = n * 16 + static_cast<unsigned>(h);
    return n <= 0xFFFFFFFFu;
  };
  for (char c : visible) {
    if (c == ' ') {
      if (zero && any && !digit(0)) return false;
      continue;
    }
    int h = hex_digit(c);
    if (h < 0 || !digit(h)) return false;
    any = true;
  }
  if (zero && any)
    for (std::int64_t k = 0; k < padding && n != 0; ++k)
      if (!digit(0)) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
  return true;
}

// Optional blanks, an optional point, then T or F; the rest is ignored.
bool read_logical(std::string_view visible, bool& v) {
  std::size_t i = visible.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (visible[i] == '.') ++i;
  if (i >= visible.size()) return false;
  char c = visible[i];
  if (c == 'T' || c == 't') { v = true; return true; }
  if (c == 'F' || c == 'f') { v = false; return true; }
  return false;
}

}  // namespace

// --- The interpreter -------------------------------------------------------

class RecordReader {
 public:
  RecordReader(const RecordLayout& layout, std::span<const RecordTarget> targets, TextFile* more)
      : steps_(layout.steps_), layout_(layout), targets_(targets), more_(more) {}
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  RecordStatus run(std::string_view first) {
    line_ = first;
    Flow f = run_list(0, steps_.size());
    while (f == Flow::Go && next_ < targets_.size()) {
      // Items remain at the end of the layout: revert on a new line.
      if (!layout_.reversion_has_data_ || !next_line()) return RecordStatus::Bad;
      f = run_list(layout_.reversion_, steps_.size());
    }
    return f == Flow::Fail ? RecordStatus::Bad : RecordStatus::Ok;
  }

 private:
  enum class Flow { Go, Stop, Fail };

  const std::vector<Step>& steps_;
  const RecordLayout& layout_;
  std::span<const RecordTarget> targets_;
  TextFile* more_;
  std::string_view line_;
  std::int64_t pos_ = 0;
  std::size_t next_ = 0;
  int scale_ = 0;
  bool zero_ = false;

  bool items_left() const { return next_ < targets_.size(); }

  bool next_line() {
    if (!more_ || more_->next(line_) != TextFile::Status::Ok) return false;
    pos_ = 0;
    return true;
  }

  Flow run_list(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Step& s = steps_[i];
      switch (s.kind) {
        case Step::Kind::Field:
          for (std::int32_t r = 0; r < s.repeat; ++r) {
            if (!items_left()) return Flow::Stop;
            if (!field(s, targets_[next_])) return Flow::Fail;
            ++next_;
          }
          break;
        case Step::Kind::Move: pos_ = Move{s.a, s.b}.apply(pos_); break;
        case Step::Kind::Slash:
          for (std::int32_t r = 0; r < s.repeat; ++r)
            if (!next_line()) return items_left() ? Flow::Fail : Flow::Stop;
          break;
        case Step::Kind::Colon: if (!items_left()) return Flow::Stop; break;
        case Step::Kind::Scale: scale_ = s.w; break;
        case Step::Kind::Blank: zero_ = s.zero; break;
        case Step::Kind::Literal: return Flow::Fail;
        case Step::Kind::Group:
          // Each pass reaches a data descriptor or a "/": it takes an item,
          // takes a line, or ends the read, so the repeats are bounded.
          for (std::int32_t r = 0; r < s.repeat; ++r) {
            Flow f = run_list(i + 1, s.end);
            if (f != Flow::Go) return f;
          }
          i = s.end - 1;
          break;
      }
    }
    return Flow::Go;
  }

  // The columns [from, from + w) that lie on the line.
  std::string_view visible(std::int64_t from, std::int64_t w) const {
    const auto size = static_cast<std::int64_t>(line_.size());
    if (from >= size) return {};
    return line_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::min(w, size - from)));
  }

  bool field(const Step& s, const RecordTarget& t) {
    using F = Step::Field;
    using K = RecordTarget::Kind;
    std::int64_t w = s.w;
    if (s.field == F::Text && w < 0) w = t.kind_ == K::Text ? text_length(t) : 0;
    if (w <= 0 && s.field != F::Text) return false;   // no zero-width fields on input
    std::string_view v = visible(pos_, w);
    std::int64_t padding = w - static_cast<std::int64_t>(v.size());
    bool ok = false;
    switch (t.kind_) {
      case K::Real:
        ok = (s.field == F::Real || s.field == F::General) &&
             read_real(v, padding, s.d, scale_, zero_, *static_cast<double*>(t.ptr_));
        break;
      case K::Int:
        if (s.field == F::Int || s.field == F::General) ok = read_int(v, padding, zero_, *static_cast<std::int32_t*>(t.ptr_));
        else if (s.field == F::Hex) ok = read_hex(v, padding, zero_, *static_cast<std::int32_t*>(t.ptr_));
        break;
      case K::Bool:
        ok = (s.field == F::Logical || s.field == F::General) && read_logical(v, *static_cast<bool*>(t.ptr_));
        break;
      case K::Text:
        ok = s.field == F::Text || s.field == F::General;
        if (ok) text(w, t);
        break;
    }
    pos_ = std::min(pos_ + w, far);
    return ok;
  }

  static std::int64_t text_length(const RecordTarget& t) {
    return static_cast<std::int64_t>(std::min<std::size_t>(t.length_, far));
  }

  // Aw into a text of length n: the rightmost n of the w columns when n < w,
  // else the w columns left-adjusted and blank-padded.
  void text(std::int64_t w, const RecordTarget& t) {
    auto& out = *static_cast<std::string*>(t.ptr_);
    const std::int64_t n = text_length(t);
    out.assign(t.length_, ' ');
    std::int64_t from = n < w ? pos_ + w - n : pos_;
    std::string_view v = visible(from, std::min(n, w));
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size());
  }
};

std::optional<RecordLayout> RecordLayout::compile(std::string_view text) { return compile(text, nullptr); }

std::optional<RecordLayout> RecordLayout::compile(std::string_view text, std::string* why) {
  std::optional<layout::Layout> parsed = layout::parse(text, why);
  if (!parsed) return std::nullopt;
  RecordLayout out;
  for (std::size_t k = 0; k < parsed->items.size(); ++k) {
    if (k == parsed->reversion) out.reversion_ = out.steps_.size();
    compile_one(parsed->items[k], out.steps_);
  }
  if (parsed->items.empty()) out.reversion_ = 0;
  for (std::size_t i = out.reversion_; i < out.steps_.size(); ++i)
    if (out.steps_[i].kind == Step::Kind::Field) out.reversion_has_data_ = true;
  return out;
}

RecordStatus read_record(std::string_view line, TextFile& more, const RecordLayout& layout,
                         std::span<const RecordTarget> targets) {
  return RecordReader(layout, targets, &more).run(line);
}

RecordStatus read_record(std::string_view line, TextFile& more, const RecordLayout& layout,
                         std::initializer_list<RecordTarget> targets) {
  return read_record(line, more, layout, std::span<const RecordTarget>(targets.begin(), targets.size()));
}

RecordStatus read_record(TextFile& f, const RecordLayout& layout, std::span<const RecordTarget> targets) {
  std::string_view line;
  switch (f.next(line)) {
    case TextFile::Status::Ok: return read_record(line, f, layout, targets);
    case TextFile::Status::End: return RecordStatus::End;
    default: return RecordStatus::Bad;
  }
}

RecordStatus read_record(TextFile& f, const RecordLayout& layout, std::initializer_list<RecordTarget> targets) {
  return read_record(f, layout, std::span<const RecordTarget>(targets.begin(), targets.size()));
}

RecordStatus read_record(std::string_view line, const RecordLayout& layout, std::span<const RecordTarget> targets) {
  return RecordReader(layout, targets, nullptr).run(line);
}

RecordStatus read_record(std::string_view line, const RecordLayout& layout,
                         std::initializer_list<RecordTarget> targets) {
  return read_record(line, layout, std::span<const RecordTarget>(targets.begin(), targets.size()));
}

}  // namespace rt
