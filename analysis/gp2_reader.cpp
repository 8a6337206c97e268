#include "analysis/gp2_reader.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "analysis/huge_pages.hpp"
#include "analysis/parallel.hpp"
#include "console/free_format.hpp"
#include "console/number.hpp"
#include "console/text_file.hpp"

namespace triage {

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// p at the start of the next value: blanks, at most one comma, blanks.
// False when a second comma (a null value) or a slash would follow.
inline bool separator(const char*& p, const char* end, bool first) {
  while (p < end && is_blank(*p)) ++p;
  if (!first && p < end && *p == ',') {
    ++p;
    while (p < end && is_blank(*p)) ++p;
  }
  return p < end && *p != ',' && *p != '/';
}

inline bool value_end(const char* p, const char* end) {
  return p == end || is_blank(*p) || *p == ',';
}

// An unsigned index of at most nine digits.
inline bool plain_index(const char*& p, const char* end, std::int32_t& v) {
  const char* const b = p;
  const char* const stop = end - b > 9 ? b + 9 : end;
  std::int32_t x = 0;
  while (p < stop && *p >= '0' && *p <= '9') x = x * 10 + (*p++ - '0');
  if (p == b || !value_end(p, end)) return false;
  v = x;
  return true;
}

// A real that std::from_chars reads in full and that holds only digits, a
// point, an exponent letter e/E and signs (no inf, nan or hex forms, and no
// Fortran-only forms such as D exponents, which go the full way).
constexpr std::array<bool, 256> real_characters = [] {
  std::array<bool, 256> r{};
  for (const char c : std::string_view("0123456789.eE-+")) r[static_cast<unsigned char>(c)] = true;
  return r;
}();

inline bool plain_real(const char*& p, const char* end, double& v) {
  const char* b = p;
  while (p < end && real_characters[static_cast<unsigned char>(*p)]) ++p;
  if (p == b || !value_end(p, end) || *b == '+') return false;
  return fnum::read_decimal(std::string_view(b, static_cast<std::size_t>(p - b)), v);
}

// The fast path: "i j value" with blank or single-comma separators; what
// follows the third value is dropped, as in any free-format read.
inline bool plain_triple(std::string_view line, std::int32_t& i, std::int32_t& j, double& v) {
  const char* p = line.data();
  const char* end = p + line.size();
  std::int32_t a, b;
  double x;
  if (!separator(p, end, true) || !plain_index(p, end, a)) return false;
  if (!separator(p, end, false) || !plain_index(p, end, b)) return false;
  if (!separator(p, end, false) || !plain_real(p, end, x)) return false;
  i = a;
  j = b;
  v = x;
  return true;
}

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

struct Triple {
  std::int32_t i = 0, j = 0;
  double value = 0;
};

// A read with null values or an early slash keeps parts of the previous
// triple.  True when the read of text gives t whatever that triple was: t was
// read over zeros, and a read over ones gives the same.
bool reads_alone(std::string_view text, const Triple& t) {
  Triple u{1, 1, 1.0};
  rt::read_free(text, {u.i, u.j, u.value});
  return u.i == t.i && u.j == t.j && std::bit_cast<std::uint64_t>(u.value) == std::bit_cast<std::uint64_t>(t.value);
}

// What a reading of lines came to.
enum class Halt {
  Ended,      // the lines ran out between two reads
  Deferred,   // a read needs lines or values from beyond these lines; nothing of it is stored
  Decided,    // reading ends here, for the reason in the outcome
};

// A further line of a read: Edge when these lines end but the file may go on.
enum class More { Ok, End, Error, Edge };

// What is carried from read to read.
struct Scan {
  std::int64_t n2 = 0;       // 2N
  Triple last;               // the last triple stored
  bool last_known = true;    // false at the start of a chunk parsed ahead of those before it
  std::string joined;        // the lines of a read under the full rules
};

// Reads triples until the lines run out between two reads, a read cannot be
// decided from these lines, or reading ends.  Each triple is checked and
// handed to store(place in the matrix, value).  Lines: start(line) gives the
// line a read begins with (false when there is none), more(line) a further
// line of the same read, line_number() the number of the line last given.
template <class Lines, class Store>
Halt read_triples(Lines& lines, Scan& scan, GP2_Outcome& out, Store&& store) {
  const std::size_t ld = static_cast<std::size_t>(scan.n2);
  for (;;) {
    std::string_view line;
    if (!lines.start(line)) return Halt::Ended;
    Triple t;
    if (!plain_triple(line, t.i, t.j, t.value)) {
      // The full rules.  A read that runs out of values on this line goes on
      // with the next lines, which a line end joins like a blank.
      const long first_line = lines.line_number();
      std::string& joined = scan.joined;
      joined.assign(line);
      rt::FreeStatus st;
      for (;;) {
        t = scan.last;
        st = rt::read_free(joined, {t.i, t.j, t.value});
        if (st != rt::FreeStatus::End) break;
        std::string_view more;
        const More m = lines.more(more);
        if (m == More::Edge) return Halt::Deferred;
        if (m != More::Ok) break;
        if (all_blank(more)) {
          if (joined.empty() || joined.back() != ' ') joined.push_back(' ');
        } else {
          joined.push_back(' ');
          joined.append(more);
        }
      }
      if (st != rt::FreeStatus::Ok) {
        // Nothing but blanks at the end of the file is a clean end.
        if (!(st == rt::FreeStatus::End && all_blank(joined))) {
          out.kind = GP2_Outcome::Stopped;
          out.line = first_line;
        }
        return Halt::Decided;
      }
      if (!scan.last_known && !reads_alone(joined, t)) return Halt::Deferred;
    }
    GP2_Outcome::Kind bad = GP2_Outcome::Complete;
    if (t.i < 1 || t.i > scan.n2 || t.j < 1 || t.j > scan.n2) {
      bad = GP2_Outcome::Bad_Index;
    } else if (t.i == t.j && !(t.value > 0)) {
      bad = GP2_Outcome::Bad_Diagonal;
    }
    if (bad != GP2_Outcome::Complete) {
      out.kind = bad;
      out.line = lines.line_number();
      out.i = t.i;
      out.j = t.j;
      out.value = t.value;
      return Halt::Decided;
    }
    // Kept in the lower triangle only, so that a later triple for either
    // (i, j) or (j, i) replaces an earlier one; mirrored at the end.
    const std::size_t r = static_cast<std::size_t>(std::max(t.i, t.j) - 1);
    const std::size_t c = static_cast<std::size_t>(std::min(t.i, t.j) - 1);
    store(c * ld + r, t.value);
    scan.last = t;
    scan.last_known = true;
  }
}

// Line by line through bytes of whole lines, each given without its line
// end (LF or CR LF; the last one may have none).
class Line_Cursor {
 public:
  Line_Cursor() = default;
  Line_Cursor(const char* p, const char* end, long line) : p_(p), end_(end), line_(line) {}
  bool take(std::string_view& line) {
    if (p_ == end_) return false;
    const char* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_)));
    const char* stop = nl ? nl : end_;
    std::size_t len = static_cast<std::size_t>(stop - p_);
    if (len > 0 && p_[len - 1] == '\r') --len;
    line = std::string_view(p_, len);
    p_ = nl ? nl + 1 : end_;
    ++line_;
    return true;
  }
  const char* position() const { return p_; }
  long line_number() const { return line_; }

 private:
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  long line_ = 0;
};

// Chunk text is read into before it is looked at, so its growth leaves the
// new bytes as they are instead of zeroing them.
template <class T>
struct Unzeroed_Allocator : Huge_Page_Allocator<T> {
  template <class U>
  struct rebind {
    using other = Unzeroed_Allocator<U>;
  };
  Unzeroed_Allocator() noexcept = default;
  template <class U>
  Unzeroed_Allocator(const Unzeroed_Allocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A stored value and its place in the matrix.
struct Entry {
  std::size_t at;
  double value;
};

// Whole lines of the file and, once parsed, what they hold when a read
// begins at their first line.  Its arrays are mapped on their own once they
// are large (huge_pages.hpp), so their memory goes back to the system after
// the read, whichever thread made them grow.
struct Chunk {
  enum State { Queued, Taken, Done };
  std::vector<char, Unzeroed_Allocator<char>> text;
  std::size_t size = 0;          // the bytes of text that belong to the chunk
  bool first = false;            // the file's first chunk
  std::atomic<int> state{Done};
  // The parse:
  std::vector<Entry, Huge_Page_Allocator<Entry>> entries;   // the triples stored, in file order
  Triple last;                   // the last of them
  Halt halt = Halt::Ended;
  GP2_Outcome event;             // when Decided; its line counted in the chunk
  long lines = 0;                // lines of the chunk, when Ended
  std::size_t resume = 0;        // when Deferred: the offset of the read's first line
  long resume_line = 0;          //   and the lines before it
  std::exception_ptr failure;

  std::string_view bytes() const { return {text.data(), size}; }
};

// The lines of one chunk: a read that runs past its end is Deferred.
class Chunk_Lines {
 public:
  explicit Chunk_Lines(std::string_view text)
      : begin_(text.data()), cursor_(text.data(), text.data() + text.size(), 0) {}
  bool start(std::string_view& line) {
    read_start_ = cursor_.position();
    read_line_ = cursor_.line_number();
    return cursor_.take(line);
  }
  More more(std::string_view& line) { return cursor_.take(line) ? More::Ok : More::Edge; }
  long line_number() const { return cursor_.line_number(); }
  std::size_t read_offset() const { return static_cast<std::size_t>(read_start_ - begin_); }
  long lines_before_read() const { return read_line_; }

 private:
  const char* begin_;
  Line_Cursor cursor_;
  const char* read_start_ = nullptr;
  long read_line_ = 0;
};

// Opens path read-only; -1 when it cannot be opened or is a folder.
struct Open_File {
  int fd;
  ~Open_File() {
    if (fd >= 0) ::close(fd);
  }
};

// The file cut into chunks of whole lines, read on the calling thread a few
// chunks ahead of the one it needs, and parsed by worker threads as soon as
// they are read.  The calling thread parses a chunk itself when it needs one
// that no worker has begun.
class Chunk_Pipeline {
 public:
  Chunk_Pipeline(int fd, std::int64_t n2, const GP2_Reading& how)
      : fd_(fd), n2_(n2), threads_(std::max(1u, how.threads)), chunk_bytes_(std::max<std::size_t>(how.chunk_bytes, 1)),
        ahead_(2 * static_cast<std::size_t>(threads_)) {}
  ~Chunk_Pipeline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
  }
  Chunk_Pipeline(const Chunk_Pipeline&) = delete;
  Chunk_Pipeline& operator=(const Chunk_Pipeline&) = delete;

  // Chunk k of the file (k at least that of the oldest chunk kept); null
  // past the end.
  Chunk* get(std::size_t k) {
    while (!ended_ && first_ + chunks_.size() < k + ahead_) read_next();
    return k - first_ < chunks_.size() ? chunks_[k - first_].get() : nullptr;
  }

  // Waits until c is parsed, parsing c or, while a worker does, the chunks
  // no worker has begun; a failure of c's parse is thrown here.
  void wait(Chunk& c) {
    for (;;) {
      if (claim(c)) {
        parse(c);
        break;
      }
      if (c.state.load() == Chunk::Done) break;
      Chunk* other = next_queued();
      if (!other) {
        for (int s; (s = c.state.load()) != Chunk::Done;) c.state.wait(s);
        break;
      }
      if (claim(*other)) parse(*other);
    }
    if (c.failure) std::rethrow_exception(c.failure);
  }

  // The chunks before k are no longer needed.
  void release_before(std::size_t k) {
    while (first_ < k && !chunks_.empty()) {
      std::unique_ptr<Chunk> c = std::move(chunks_.front());
      chunks_.pop_front();
      ++first_;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), c.get()), queue_.end());
      }
      if (claim(*c)) {
        c->state.store(Chunk::Done);   // passed over unparsed
      } else {
        for (int s; (s = c->state.load()) != Chunk::Done;) c->state.wait(s);
      }
      spare_.push_back(std::move(c));
    }
  }

  // The file could not be read to its end; the chunks hold the whole lines before the failure.
  bool read_error() const { return error_; }

 private:
  void read_next() {
    std::unique_ptr<Chunk> c;
    if (spare_.empty()) {
      c = std::make_unique<Chunk>();
      c->entries.reserve(chunk_bytes_ / sizeof(Entry));   // about one triple in 16 bytes
    } else {
      c = std::move(spare_.back());
      spare_.pop_back();
    }
    if (!fill(*c)) {
      ended_ = true;
      spare_.push_back(std::move(c));
      return;
    }
    c->first = first_ + chunks_.size() == 0;
    c->failure = nullptr;
    c->state.store(Chunk::Queued);
    Chunk* p = c.get();
    chunks_.push_back(std::move(c));
    if (threads_ == 1) return;
    if (workers_.empty()) {
      for (unsigned t = 1; t < threads_; ++t) workers_.emplace_back([this] { work(); });
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(p);
    }
    wake_.notify_one();
  }

  // The next whole lines of the file into c: about chunk_bytes of them, more
  // when one line is longer.  The file's last line may lack its line end;
  // at a read error the part of a line before it is dropped.  False when
  // nothing is left.
  bool fill(Chunk& c) {
    auto& t = c.text;
    t.resize(std::max(chunk_bytes_, 2 * carry_.size()));
    std::copy(carry_.begin(), carry_.end(), t.begin());
    std::size_t have = carry_.size();
    carry_.clear();
    for (;;) {
      while (have < t.size() && !eof_ && !error_) {
        const ssize_t got = ::read(fd_, t.data() + have, t.size() - have);
        if (got > 0) {
          have += static_cast<std::size_t>(got);
        } else if (got == 0) {
          eof_ = true;
        } else if (errno != EINTR) {
          error_ = true;
        }
      }
      if (eof_) {
        c.size = have;
        return have > 0;
      }
      const void* nl = have > 0 ? memrchr(t.data(), '\n', have) : nullptr;
      if (nl) {
        c.size = static_cast<std::size_t>(static_cast<const char*>(nl) - t.data()) + 1;
        if (!error_) carry_.assign(t.data() + c.size, t.data() + have);
        return true;
      }
      if (error_) return false;
      t.resize(2 * t.size());   // a line longer than the chunk
    }
  }

  // Parses c, taken by this thread, and marks it done.
  void parse(Chunk& c) {
    try {
      Chunk_Lines lines(c.bytes());
      Scan scan;
      scan.n2 = n2_;
      scan.last_known = c.first;   // at the start of the file the previous triple is all zeros
      c.entries.clear();
      c.event = GP2_Outcome();
      c.halt = read_triples(lines, scan, c.event, [&c](std::size_t at, double v) { c.entries.push_back({at, v}); });
      c.last = scan.last;
      c.lines = lines.line_number();
      c.resume = lines.read_offset();
      c.resume_line = lines.lines_before_read();
    } catch (...) {
      c.failure = std::current_exception();
    }
    c.state.store(Chunk::Done);
    c.state.notify_all();
  }

  static bool claim(Chunk& c) {
    int s = Chunk::Queued;
    return c.state.compare_exchange_strong(s, Chunk::Taken);
  }

  // The oldest chunk handed to the workers and not yet taken by one; null
  // when there is none (or when the workers are to stop).
  Chunk* next_queued(bool block = false) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (block) wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_ || queue_.empty()) return nullptr;
    Chunk* c = queue_.front();
    queue_.pop_front();
    return c;
  }

  void work() {
    while (Chunk* c = next_queued(true)) {
      if (claim(*c)) parse(*c);
    }
  }

  const int fd_;
  const std::int64_t n2_;
  const unsigned threads_;
  const std::size_t chunk_bytes_;
  const std::size_t ahead_;          // chunks read ahead of the one needed
  std::deque<std::unique_ptr<Chunk>> chunks_;   // chunk first_ onward
  std::size_t first_ = 0;
  std::vector<std::unique_ptr<Chunk>> spare_;
  std::vector<char> carry_;          // the start of a line the last chunk did not hold
  bool eof_ = false, error_ = false, ended_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Chunk*> queue_;         // read, for the workers
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The lines from a read that a chunk deferred onward, in file order: a read
// goes on into the following chunks, and the lines end, between reads, at
// the end of the chunk where that read ended.
class Stream_Lines {
 public:
  Stream_Lines(Chunk_Pipeline& pipe, std::size_t k, std::size_t offset, long line)
      : pipe_(pipe), k_(k), cursor_(at(k, offset, line)) {}
  bool start(std::string_view& line) { return cursor_.take(line); }
  More more(std::string_view& line) {
    if (cursor_.take(line)) return More::Ok;
    const long line_number = cursor_.line_number();
    if (!pipe_.get(k_ + 1)) return pipe_.read_error() ? More::Error : More::End;
    cursor_ = at(++k_, 0, line_number);
    cursor_.take(line);   // a chunk holds at least one line
    return More::Ok;
  }
  long line_number() const { return cursor_.line_number(); }
  std::size_t chunk() const { return k_; }

 private:
  Line_Cursor at(std::size_t k, std::size_t offset, long line) {
    const std::string_view b = pipe_.get(k)->bytes();
    return Line_Cursor(b.data() + offset, b.data() + b.size(), line);
  }
  Chunk_Pipeline& pipe_;
  std::size_t k_;
  Line_Cursor cursor_;
};

// The chunks' triples stored in file order, with the reads they deferred
// done here; the outcome is that of reading the file line by line.
void read_in_order(Chunk_Pipeline& pipe, Scan& scan, std::span<double> full, GP2_Outcome& out) {
  double* const a = full.data();
  const auto store = [a, &out](std::size_t at, double v) {
    a[at] = v;
    ++out.triples;
  };
  long base = 0;   // the lines before chunk k
  std::size_t k = 0;
  while (Chunk* c = pipe.get(k)) {
    pipe.wait(*c);
    for (const Entry& e : c->entries) a[e.at] = e.value;
    out.triples += static_cast<long>(c->entries.size());
    if (!c->entries.empty()) scan.last = c->last;
    switch (c->halt) {
      case Halt::Decided: {
        const long triples = out.triples;
        out = c->event;
        out.triples = triples;
        out.line += base;
        return;
      }
      case Halt::Ended:
        base += c->lines;
        ++k;
        break;
      case Halt::Deferred: {
        Stream_Lines lines(pipe, k, c->resume, base + c->resume_line);
        if (read_triples(lines, scan, out, store) == Halt::Decided) return;
        base = lines.line_number();
        k = lines.chunk() + 1;
        break;
      }
    }
    pipe.release_before(k);
  }
  if (pipe.read_error()) {
    out.kind = GP2_Outcome::Stopped;
    out.line = base + 1;
  }
}

// The lower triangle mirrored into the upper one, in cache-sized tiles.
void mirror_lower(std::span<double> full, std::size_t ld) {
  constexpr std::size_t T = 64;
  for (std::size_t jb = 0; jb < ld; jb += T) {
    for (std::size_t ib = jb; ib < ld; ib += T) {
      const std::size_t je = std::min(jb + T, ld), ie = std::min(ib + T, ld);
      for (std::size_t c = jb; c < je; ++c) {
        for (std::size_t r = std::max(ib, c + 1); r < ie; ++r) full[r * ld + c] = full[c * ld + r];
      }
    }
  }
}

}  // namespace

GP2_Reading default_GP2_reading() {
  GP2_Reading how;
  how.threads = helper_threads();
  return how;
}

GP2_Outcome read_GP2(const std::string& path, std::int32_t n_GPS, std::span<double> full, const GP2_Reading& how) {
  GP2_Outcome out;
  const Open_File file{rt::open_regular_file(path)};
  if (file.fd < 0) {
    out.kind = GP2_Outcome::Not_Opened;
    return out;
  }
  Scan scan;
  scan.n2 = 2 * static_cast<std::int64_t>(n_GPS);
  {
    Chunk_Pipeline pipe(file.fd, scan.n2, how);
    read_in_order(pipe, scan, full, out);
  }
  mirror_lower(full, static_cast<std::size_t>(scan.n2));
  return out;
}

}  // namespace triage
