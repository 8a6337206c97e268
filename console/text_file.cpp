/*
 * Serves lines as views into one buffer, where begin_ and end_ bound the unread bytes. The line
 * reader searches them for a line end and calls fill() for more when there is none; fill() may
 * move or replace the buffer, which ends the life of earlier views. End and error flags stick
 * until the file is rewound or opened again.
 */
#include "console/text_file.hpp"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {
constexpr std::size_t block = 1 << 20;
}

TextFile::~TextFile() { close(); }

int open_regular_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  // The type is checked on the open descriptor, so the file tested is the one read; F_SETFL with 0
  // then drops O_NONBLOCK.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool TextFile::open(const std::string& path) {
  close();
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  file_ = fdopen(fd, "rb");
  if (!file_) {
    ::close(fd);
    return false;
  }
  path_ = path;
  // A buffer that grew for a long line goes back to the block size; otherwise it is reused.
  if (size_ != block) {
    buf_.reset(new char[block]);
    size_ = block;
  }
  begin_ = end_ = 0;
  eof_ = error_ = false;
  line_number_ = 0;
  return true;
}

void TextFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void TextFile::rewind() {
  if (!file_) return;
  std::rewind(file_);
  std::clearerr(file_);
  begin_ = end_ = 0;
  eof_ = error_ = false;
  line_number_ = 0;
}

// Moves the unread bytes to the front and reads more; false when nothing came.
bool TextFile::fill() {
  if (eof_ || error_) return false;
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // With the unread bytes already at the front, a full buffer holds one unfinished line. Without
  // growth fread would be asked for 0 bytes, and its 0 taken for the end of the file.
  if (end_ == size_) {   // a line longer than the buffer
    std::unique_ptr<char[]> wider(new char[2 * size_]);
    std::memcpy(wider.get(), buf_.get(), end_);
    buf_ = std::move(wider);
    size_ *= 2;
  }
  std::size_t got = std::fread(buf_.get() + end_, 1, size_ - end_, file_);
  end_ += got;
  if (got == 0) {
    if (std::ferror(file_)) error_ = true;
    else eof_ = true;
    return false;
  }
  return true;
}

TextFile::Status TextFile::next(std::string_view& line) {
  line = {};
  if (!file_) return Status::Error;
  std::size_t scan = begin_;
  for (;;) {
    const char* start = buf_.get() + scan;
    const void* nl = std::memchr(start, '\n', end_ - scan);
    if (nl) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.get());
      std::size_t len = stop - begin_;
      // The length test keeps an empty line at the buffer's start from reading before it.
      if (len > 0 && buf_[stop - 1] == '\r') --len;
      line = std::string_view(buf_.get() + begin_, len);
      begin_ = stop + 1;
      ++line_number_;
      return Status::Ok;
    }
    // Kept relative to begin_, which fill() resets: with begin_ 900 and end_ 1000, seen is 100 and
    // the search resumes at offset 100.
    std::size_t seen = end_ - begin_;
    if (!fill()) {
      if (error_) return Status::Error;
      if (end_ == begin_) return Status::End;
      // A last line without its line end.
      std::size_t len = end_ - begin_;
      if (buf_[end_ - 1] == '\r') --len;
      line = std::string_view(buf_.get() + begin_, len);
      begin_ = end_;
      ++line_number_;
      return Status::Ok;
    }
    scan = begin_ + seen;
  }
}

// At End or Error this gives `width` blanks, so only the status tells them from a blank line.
TextFile::Status TextFile::next(std::string& line, std::size_t width) {
  std::string_view v;
  Status s = next(v);
  line = pad_cut(v, width);
  return s;
}

std::string pad_cut(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string_view trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace rt
