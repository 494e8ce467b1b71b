/*
 * Descriptors are read and polled directly, with no reader thread or buffer, so open and finish do
 * nothing.
 */
#include "platform/input_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarvelo {

void input_source_open(int) {}

void input_source_finish() {}

size_t input_source_read(int fd, char* into, size_t room) {
  for (;;) {
    ssize_t n = ::read(fd, into, room);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

InputPoll input_source_poll(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = ::poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR ? InputPoll::NOTHING : InputPoll::FAILED;
  // A closed pipe counts as arrived, so that the next read can report the end.
  if (ready == 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return InputPoll::NOTHING;
  return InputPoll::ARRIVED;
}

}  // namespace tarvelo
