#include "illustrator/ai_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_style.hpp"

namespace {

constexpr std::size_t kBuffer_Size = std::size_t{1} << 20;

}  // namespace

void ai_line(std::string_view text) { ai_sink().line(text); }

AiSink::~AiSink() {
  // At the end of the run, after any stop: write what is held and close,
  // without reporting (nothing may throw here).
  if (fd_ < 0) return;
  rt::Interrupts_Held held;
  for (const std::string& held_line : pending_) {
    buffer_ += held_line;
    buffer_ += "\r\n";
  }
  write_held();
  const int fd = fd_;
  fd_ = -1;
  ::close(fd);
}

bool AiSink::create(const std::string& path) {
  if (fd_ >= 0) close();
  {
    rt::Interrupts_Held held;
    buffer_.clear();
    buffer_.reserve(kBuffer_Size);
  }
  // O_EXCL: the file is created here or not at all; an existing one is left alone.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  path_ = path;
  pending_.clear();
  // Whatever ends the run from now on puts the new file's lines on disk first.
  rt::keep_on_disk_at_stop([] { ai_sink().write_buffer_now(); });
  return true;
}

void AiSink::close() {
  if (fd_ < 0) return;
  rt::Interrupts_Held held;
  flush_pending();
  bool failed = !write_buffer();
  const int fd = fd_;
  fd_ = -1;
  failed = (::close(fd) != 0) || failed;
  if (failed) rt::runtime_error("Cannot write the new .ai file " + path_ + ".");
}

bool AiSink::write_held() noexcept {
  const bool ok = rt::write_all(fd_, buffer_);
  buffer_.clear();
  return ok;
}

bool AiSink::write_buffer() noexcept {
  // The interrupt handler writes the buffer too: not while this does.
  rt::Interrupts_Held held;
  return write_held();
}

void AiSink::write_buffer_now() noexcept {
  if (fd_ >= 0) write_held();
}

void AiSink::put(std::string_view text) {
  if (fd_ < 0) rt::runtime_error("A line was written with no new .ai file open.");
  text = rt::trim_right(text);
  // The buffer is written before it would have to grow, so that it never
  // moves while the interrupt handler may read it.
  if (buffer_.size() + text.size() + 2 > buffer_.capacity()) {
    if (!write_buffer()) rt::runtime_error("Cannot write the new .ai file " + path_ + ".");
    if (text.size() + 2 > buffer_.capacity()) {
      rt::Interrupts_Held held;
      buffer_.reserve(text.size() + 2);
    }
  }
  buffer_.append(text);
  buffer_.push_back('\r');
  buffer_.push_back('\n');
}

void AiSink::flush_pending() {
  for (const std::string& held : pending_) put(held);
  pending_.clear();
}

void AiSink::line(std::string_view text) {
  if (!pending_.empty()) flush_pending();
  put(text);
  ai_Grouping& g = ai_grouping();
  g.ai_group_just_begun = false;
  g.ai_compound_just_begun = false;
}

void AiSink::opener(std::string_view text) {
  if (fd_ < 0) rt::runtime_error("A line was written with no new .ai file open.");
  pending_.emplace_back(rt::trim_right(text));
}

bool AiSink::withdraw() {
  if (pending_.empty()) return false;
  pending_.pop_back();
  return true;
}

std::string_view AiSink::last_pending() const {
  return pending_.empty() ? std::string_view() : std::string_view(pending_.back());
}
