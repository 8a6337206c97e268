#include "illustrator/ai_sink.hpp"

#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_style.hpp"

void ai_line(std::string_view text) { ai_sink().line(text); }

AiSink::~AiSink() {
  // At the end of the run, after any stop: write what is held and close,
  // without reporting (nothing may throw here).
  if (file_ == nullptr) return;
  for (const std::string& held : pending_) {
    std::fwrite(held.data(), 1, held.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
  }
  std::fclose(file_);
}

bool AiSink::create(const std::string& path) {
  if (file_ != nullptr) close();
  // "x": the file is created here or not at all; an existing one is left alone.
  file_ = std::fopen(path.c_str(), "wbx");
  if (file_ == nullptr) return false;
  buffer_.resize(1 << 20);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  path_ = path;
  pending_.clear();
  return true;
}

void AiSink::close() {
  if (file_ == nullptr) return;
  flush_pending();
  bool failed = std::ferror(file_) != 0;
  failed = (std::fclose(file_) != 0) || failed;
  file_ = nullptr;
  if (failed) rt::runtime_error("Cannot write the new .ai file " + path_ + ".");
}

void AiSink::put(std::string_view text) {
  if (file_ == nullptr) rt::runtime_error("A line was written with no new .ai file open.");
  text = rt::trim_right(text);
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2) {
    rt::runtime_error("Cannot write the new .ai file " + path_ + ".");
  }
}

void AiSink::flush_pending() {
  for (const std::string& held : pending_) put(held);
  pending_.clear();
}

void AiSink::line(std::string_view text) {
  flush_pending();
  put(text);
  ai_Grouping& g = ai_grouping();
  g.ai_group_just_begun = false;
  g.ai_compound_just_begun = false;
}

void AiSink::opener(std::string_view text) {
  if (file_ == nullptr) rt::runtime_error("A line was written with no new .ai file open.");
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
