// Sequential reading of a text file, line by line, from big buffered reads.
// Files are opened read-only.  A trailing CR is removed from every line, so
// LF and CRLF files read alike.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Opens an existing regular file read-only without waiting (a FIFO cannot
// hang the run) and gives its descriptor, in blocking mode; -1 when it cannot
// be opened or is no regular file (a folder, a device, a FIFO).  Every input
// file of the run is opened through here.
int open_regular_file(const std::string& path);

class TextFile {
 public:
  enum class Status { Ok, End, Error };

  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing regular file for reading, without waiting; false when
  // it cannot be opened or is no regular file (a folder, a device, a FIFO).
  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // The next line, valid until the next call.  At End or Error the line is empty.
  Status next(std::string_view& line);
  // The next line as text of exactly `width` characters: cut, or blank-padded.
  Status next(std::string& line, std::size_t width);
  // Lines read so far (the number of the line last returned).
  long line_number() const { return line_number_; }
  // Back to the first line.
  void rewind();

 private:
  bool fill();

  std::FILE* file_ = nullptr;
  std::string path_;
  // Not zeroed when made: only the bytes read into it are ever looked at.
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0;             // the bytes buf_ holds
  std::size_t begin_ = 0, end_ = 0;   // unread bytes in buf_
  bool eof_ = false;
  bool error_ = false;
  long line_number_ = 0;
};

// Pads with blanks or cuts to exactly `width` characters.
std::string pad_cut(std::string_view s, std::size_t width);
// The text without its trailing blanks.
std::string_view trim_right(std::string_view s);

}  // namespace rt
