#include "platform/input.h"

#include <cstring>

#include "platform/input_source.h"

namespace tarvelo {

namespace {

size_t buffered(const LineReader* r) { return r->end - r->start; }

const char* find_newline(const LineReader* r) {
  return static_cast<const char*>(std::memchr(r->data + r->start, '\n', buffered(r)));
}

// Drops the buffered part of an overlong line's tail, up to and including its newline.
void skip_discarded_tail(LineReader* r) {
  if (!r->discarding) return;
  if (const char* nl = find_newline(r)) {
    r->start = static_cast<size_t>(nl - r->data) + 1;
    r->discarding = false;
  } else {
    r->start = r->end;
  }
}

// One read into the free part of the buffer; moves the unread bytes to the front first.
void fill(LineReader* r) {
  if (r->start > 0) {
    std::memmove(r->data, r->data + r->start, buffered(r));
    r->end -= r->start;
    r->start = 0;
  }
  const size_t n = input_source_read(r->fd, r->data + r->end, LINE_READER_BUFFER_SIZE - r->end);
  if (n == 0) r->end_of_input = true;  // end of file, or an error that no retry will mend
  r->end += n;
}

// A whole line, the cut-off head of an overlong one, or the end of input is buffered.
bool line_ready(LineReader* r) {
  skip_discarded_tail(r);
  if (r->end_of_input) return true;
  return !r->discarding && (find_newline(r) != nullptr || buffered(r) > MAX_LINE_LENGTH);
}

void deliver(LineReader* r, char* line, size_t length, size_t consumed) {
  std::memcpy(line, r->data + r->start, length);
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = 0;
  r->start += consumed;
}

}  // namespace

void line_reader_init(LineReader* reader, int fd) {
  reader->fd = fd;
  input_source_open(fd);
  reader->start = 0;
  reader->end = 0;
  reader->end_of_input = false;
  reader->discarding = false;
}

bool line_reader_read(LineReader* r, char* line) {
  for (;;) {
    skip_discarded_tail(r);
    if (!r->discarding) {
      if (const char* nl = find_newline(r)) {
        size_t length = static_cast<size_t>(nl - (r->data + r->start));
        if (length <= MAX_LINE_LENGTH) {
          deliver(r, line, length, length + 1);
          return true;
        }
      }
      if (buffered(r) > MAX_LINE_LENGTH) {
        deliver(r, line, MAX_LINE_LENGTH, MAX_LINE_LENGTH);
        r->discarding = true;
        return true;
      }
      if (r->end_of_input) {
        if (buffered(r) == 0) return false;
        deliver(r, line, buffered(r), buffered(r));
        return true;
      }
    } else if (r->end_of_input) {
      return false;
    }
    fill(r);
  }
}

bool line_reader_input_available(LineReader* r) {
  if (line_ready(r)) return true;
  const InputPoll poll = input_source_poll(r->fd);
  if (poll == InputPoll::FAILED) return true;  // the read will meet the error and end the input
  if (poll == InputPoll::NOTHING) return false;
  // Take what has arrived (one read, which poll has just said will not block) and look
  // again: the part of a line written so far must not make the caller wait for the rest.
  fill(r);
  return line_ready(r);
}

LineReader* stdin_reader() {
  static LineReader* reader = [] {
    auto* r = new LineReader;
    line_reader_init(r, STANDARD_INPUT);
    return r;
  }();
  return reader;
}

bool input_available() { return line_reader_input_available(stdin_reader()); }

}  // namespace tarvelo
