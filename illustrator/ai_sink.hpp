// The one line sink of the new .ai file.  Every line the page writer writes
// goes through it:
//  - trailing blanks are removed and every line ends in CRLF;
//  - every line written ends the just-begun state of groups and compound
//    paths (ai_Grouping);
//  - opener lines ("u", "*u") are held back until the next line, so that an
//    empty group or compound path can be withdrawn without seeking.
// The file is created exclusively: an existing file is never touched.  The
// sink keeps its own buffer, so that whatever ends the run (a stop, a run-time
// error, the floating-point trap report, an interrupt) can put the lines
// written so far on disk with write(2) alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class AiSink {
 public:
  AiSink() = default;
  ~AiSink();
  AiSink(const AiSink&) = delete;
  AiSink& operator=(const AiSink&) = delete;

  // Creates the file; false when it exists or cannot be created.
  bool create(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Flushes and closes the file (held-back openers are written first).
  void close();

  // One line: the held-back openers first, then the line.
  void line(std::string_view text);
  // An opener line, held back until the next line or withdrawn.
  void opener(std::string_view text);
  // Drops the last held-back opener; false when none is held back.
  bool withdraw();
  // The last held-back opener ("" when none).
  std::string_view last_pending() const;

  // Puts the buffered lines on disk, reporting nothing; safe in a signal
  // handler.  Held-back openers stay held.
  void write_buffer_now() noexcept;

 private:
  void put(std::string_view text);
  void flush_pending();
  bool write_buffer() noexcept;   // with interrupts held
  bool write_held() noexcept;     // the buffer as it stands

  int fd_ = -1;
  std::string path_;
  std::vector<std::string> pending_;
  std::string buffer_;
};
AiSink& ai_sink();

// ai_sink().line(text).
void ai_line(std::string_view text);
