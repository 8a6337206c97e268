/*
 * Turns the text of a record layout into a tree of descriptors in one pass from left to right.
 * parse hands the text to a Parser, whose run checks the outer parentheses and has list gather the
 * items; a nested group calls list again and so becomes a subtree. The methods share one read
 * position and one error text, and a false result passes straight up to run, which drops the
 * partial tree and returns nullopt. Repeat counts stay numbers in the tree, so its size follows
 * the length of the text.
 */
#include "console/layout.hpp"

#include <cctype>

namespace layout {

// A Group gives false even when it holds data descriptors; Layout::has_data answers for every
// depth.
bool is_data(Op op) {
  switch (op) {
    case Op::I: case Op::F: case Op::E: case Op::ES: case Op::EN:
    case Op::D: case Op::G: case Op::A: case Op::L: case Op::Z:
      return true;
    default:
      return false;
  }
}

namespace {

Desc desc(Op op) {
  Desc d;
  d.op = op;
  return d;
}

// Serves one text only, since run resets neither the position nor the error.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::optional<Layout> run(std::string* why) {
    Layout out;
    skip_blanks();
    if (!eat('(')) return fail(why, "a layout must begin with \"(\"");
    if (!list(out.items, 1, out.has_data)) return fail(why, error_);
    if (!eat(')')) return fail(why, error_.empty() ? "missing \")\"" : error_);
    skip_blanks();
    if (i_ != s_.size()) return fail(why, "text after the closing \")\"");
    // A new record restarts at the last group of the top level, or at the first item when there is
    // none: "(I5,2(F8.2),3(A4),I2)" gives 2, the index of 3(A4).
    out.reversion = 0;
    for (std::size_t k = 0; k < out.items.size(); ++k)
      if (out.items[k].op == Op::Group) out.reversion = k;
    return out;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::string error_;

  std::optional<Layout> fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return std::nullopt;
  }
  // The first message is kept, so the innermost reason survives while the callers unwind.
  bool bad(const char* text) {
    if (error_.empty()) error_ = text;
    return false;
  }

  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // Moves past blanks for good, then shows the next character in upper case, which makes
  // descriptor letters case-blind. '\0' stands for the end of the text. The cast is needed because
  // toupper is undefined for negative char values.
  char peek() {
    skip_blanks();
    return i_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_]))) : '\0';
  }
  bool eat(char c) {
    if (peek() == c) { ++i_; return true; }
    return false;
  }
  bool digit_next() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

  // An unsigned number of at most max_number; blanks inside are skipped (as
  // Fortran's layouts allow).
  bool number(int& v) {
    if (!digit_next()) return bad("a number was expected");
    long long n = 0;
    // Since blanks do not end a number, "I5 3X" reads as I53 and X; a comma keeps the two apart.
    while (digit_next()) {
      n = n * 10 + (s_[i_++] - '0');
      // Checked after each digit, so n cannot overflow however long the digit run is; v is set
      // only on success.
      if (n > max_number) return bad("a number in the layout is too large");
    }
    v = static_cast<int>(n);
    return true;
  }

  // Stops in front of the ")" and leaves it to the caller. The outer list has depth 1, so 15
  // groups may nest inside it and a 16th is refused, which bounds the recursion. Commas are
  // skipped wherever they stand between items: "1P2E12.4" gives a scale factor and a repeated E
  // without one.
  bool list(std::vector<Desc>& out, int depth, bool& has_data) {
    if (depth > max_nesting) return bad("groups are nested too deeply");
    for (;;) {
      char c = peek();
      if (c == ')') return true;
      if (c == '\0') return bad("missing \")\"");
      if (c == ',') { ++i_; continue; }
      if (!item(out, depth, has_data)) return false;
    }
  }

  // One item of a list: a quoted text, "/" or ":", or an optional sign and
  // count followed by a group, a "/", a control descriptor or a data
  // descriptor.  A sign belongs only to a scale factor (kP).
  bool item(std::vector<Desc>& out, int depth, bool& has_data) {
    char c = peek();
    if (c == '\'' || c == '"') return quoted(out);
    if (c == '/') { ++i_; out.push_back(desc(Op::Slash)); return true; }
    if (c == ':') { ++i_; out.push_back(desc(Op::Colon)); return true; }

    bool negative = false;
    if (c == '-' || c == '+') { negative = (c == '-'); ++i_; if (!digit_next()) return bad("a sign must precede a scale factor"); }
    // -1 marks a missing count, which must stay distinct from a written 0: "0P" is valid, while a
    // group, a slash or a data descriptor refuses 0.
    int count = -1;
    if (digit_next() && !number(count)) return false;
    c = peek();
    if (negative && c != 'P') return bad("a sign must precede a scale factor");

    if (c == '(') return group(out, count, depth, has_data);
    if (c == '/') {
      ++i_;
      Desc d = desc(Op::Slash);
      d.repeat = count < 0 ? 1 : count;
      if (d.repeat == 0) return bad("a repeat count must be positive");
      out.push_back(d);
      return true;
    }
    if (c == '\0') return bad("a descriptor was expected");
    // The letter is consumed here, so control and data start at whatever follows it.
    ++i_;
    switch (c) {
      case 'P': case 'X': case 'H': case 'T': case 'S': case 'B':
        return control(out, c, count, negative);
      default:
        return data(out, c, count, has_data);
    }
  }

  // n(...): a group repeated count times (once without a count).
  bool group(std::vector<Desc>& out, int count, int depth, bool& has_data) {
    ++i_;
    Desc g;
    g.op = Op::Group;
    g.repeat = count < 0 ? 1 : count;
    if (g.repeat == 0) return bad("a repeat count must be positive");
    if (!list(g.group, depth + 1, has_data)) return false;
    if (!eat(')')) return bad("missing \")\"");
    out.push_back(std::move(g));
    return true;
  }

  // A control descriptor whose letter c is taken: kP (negative: -kP), nX,
  // nH and its text, Tn, TLn, TRn, S, SP, SS, BN, BZ.
  bool control(std::vector<Desc>& out, char c, int count, bool negative) {
    Desc d;
    switch (c) {
      case 'P':
        if (count < 0) return bad("P needs a scale factor before it");
        d.op = Op::Scale;
        d.w = negative ? -count : count;
        break;
      case 'X':
        d.op = Op::X;
        d.w = count < 0 ? 1 : count;
        break;
      case 'H':
        if (count <= 0) return bad("H needs a character count before it");
        // The text is taken raw from the position right after the H, with no peek before it, so
        // blanks, commas and case survive: "3Ha,b" gives "a,b".
        if (s_.size() - i_ < static_cast<std::size_t>(count)) return bad("the Hollerith text is cut short");
        d.op = Op::Text;
        d.text = std::string(s_.substr(i_, count));
        i_ += count;
        break;
      case 'T':
        d.op = Op::T;
        if (peek() == 'L') { ++i_; d.op = Op::TL; }
        else if (peek() == 'R') { ++i_; d.op = Op::TR; }
        if (count >= 0) return bad("T, TL and TR take no repeat count");
        if (!number(d.w)) return false;
        if (d.op == Op::T && d.w == 0) return bad("T needs a column of 1 or more");
        break;
      case 'S':
        if (count >= 0) return bad("S, SP and SS take no repeat count");
        d.op = Op::SignDefault;
        if (peek() == 'P') { ++i_; d.op = Op::SignPlus; }
        else if (peek() == 'S') { ++i_; d.op = Op::SignSuppress; }
        break;
      default:   // 'B'
        if (count >= 0) return bad("BN and BZ take no repeat count");
        if (peek() == 'N') { ++i_; d.op = Op::BlankNull; }
        else if (peek() == 'Z') { ++i_; d.op = Op::BlankZero; }
        else return bad("BN or BZ was expected");
        break;
    }
    out.push_back(d);
    return true;
  }

  // A data descriptor whose letter c is taken, repeated count times (once
  // without a count), with the width, decimals, exponent digits or minimum
  // digits its kind takes.
  bool data(std::vector<Desc>& out, char c, int count, bool& has_data) {
    Desc d;
    d.repeat = count < 0 ? 1 : count;
    if (d.repeat == 0) return bad("a repeat count must be positive");
    switch (c) {
      case 'I': d.op = Op::I; break;
      case 'F': d.op = Op::F; break;
      case 'E':
        d.op = Op::E;
        if (peek() == 'S') { ++i_; d.op = Op::ES; }
        else if (peek() == 'N') { ++i_; d.op = Op::EN; }
        break;
      case 'D': d.op = Op::D; break;
      case 'G': d.op = Op::G; break;
      case 'A': d.op = Op::A; break;
      case 'L': d.op = Op::L; break;
      case 'Z': d.op = Op::Z; break;
      default: return bad("an unknown descriptor");
    }
    has_data = true;
    if (d.op == Op::A) {
      // A bare A is allowed and keeps w at -1.
      if (digit_next()) {
        if (!number(d.w)) return false;
        if (d.w == 0) return bad("A needs a width of 1 or more");
      }
    } else {
      if (!number(d.w)) return false;
    }
    bool real = d.op == Op::F || d.op == Op::E || d.op == Op::ES || d.op == Op::EN ||
                d.op == Op::D || d.op == Op::G;
    if (real) {
      if (!eat('.')) return bad("a real descriptor needs its decimals (w.d)");
      if (!number(d.d)) return false;
      // After F or D an E begins the next descriptor, so "F8.2E10.3" is two items. After E, ES, EN
      // or G it is taken as the exponent width, so "E12.4E10.3" fails at ".3" and needs a comma.
      if (d.op != Op::F && d.op != Op::D && peek() == 'E') {
        ++i_;
        if (!number(d.e)) return false;
        if (d.e == 0) return bad("an exponent width must be positive");
      }
    } else if (d.op == Op::I || d.op == Op::Z) {
      if (peek() == '.') { ++i_; if (!number(d.m)) return false; }
    }
    if (d.op == Op::L && d.w == 0) return bad("L needs a width of 1 or more");
    out.push_back(d);
    return true;
  }

  // Reads s_ directly, because peek would drop blanks and change case. A doubled delimiter stands
  // for one, so 'it''s' gives it's, and the other kind of quote is ordinary text.
  bool quoted(std::vector<Desc>& out) {
    char q = s_[i_++];
    Desc d = desc(Op::Text);
    for (;;) {
      if (i_ >= s_.size()) return bad("a quoted text is not closed");
      char c = s_[i_++];
      if (c == q) {
        if (i_ < s_.size() && s_[i_] == q) { d.text.push_back(q); ++i_; continue; }
        break;
      }
      d.text.push_back(c);
    }
    out.push_back(std::move(d));
    return true;
  }
};

}  // namespace

// The result owns its strings, so text need not outlive the call; why is written only on failure.
std::optional<Layout> parse(std::string_view text, std::string* why) {
  return Parser(text).run(why);
}

}  // namespace layout
