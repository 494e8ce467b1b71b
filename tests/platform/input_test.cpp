// The line reader on a pipe: line ends, overlong lines, the end of input, and whether a
// waiting line is seen without reading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/input.h"

namespace tarvelo {
namespace {

// A reader on the read end of a pipe whose write end the test holds.
struct PipeReader {
  PipeReader() {
    EXPECT_EQ(pipe(fds), 0);
    line_reader_init(reader.get(), fds[0]);
  }
  ~PipeReader() {
    close(fds[0]);
    close_writer();
  }
  void write_text(const std::string& text) {
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void close_writer() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  // The next line, or "<end>" at the end of input.
  std::string next() {
    if (!line_reader_read(reader.get(), line.get())) return "<end>";
    return line.get();
  }
  int fds[2] = {-1, -1};
  std::unique_ptr<LineReader> reader = std::make_unique<LineReader>();
  std::unique_ptr<char[]> line = std::make_unique<char[]>(MAX_LINE_LENGTH + 1);
};

TEST(LineReader, SplitsLinesAndReportsTheEnd) {
  PipeReader p;
  p.write_text("uci\nisready\r\n\n\r\nposition startpos\rx\nlast");
  p.close_writer();
  for (const char* expected :
       {"uci", "isready", "", "", "position startpos\rx", "last", "<end>", "<end>"})
    EXPECT_EQ(p.next(), expected);
}

TEST(LineReader, OverlongLineIsCutAndItsTailDropped) {
  const std::string longest(MAX_LINE_LENGTH, 'a');
  PipeReader p;
  // Written from another thread: the text is larger than a pipe holds.
  std::thread writer([&] {
    p.write_text(longest + "\n");                                // the longest whole line
    p.write_text(longest + "quit\n");                            // its tail is no command
    p.write_text(longest + std::string(200000, 'b') + "quit\n");  // tail across many reads
    p.write_text("isready\n");
    p.close_writer();
  });
  EXPECT_EQ(p.next(), longest);
  EXPECT_EQ(p.next(), longest);
  EXPECT_EQ(p.next(), longest);
  EXPECT_EQ(p.next(), "isready");
  EXPECT_EQ(p.next(), "<end>");
  writer.join();
}

TEST(LineReader, AvailabilitySeesBufferedLinesAndTheEnd) {
  PipeReader p;
  EXPECT_FALSE(line_reader_input_available(p.reader.get()));
  p.write_text("stop\nisready\n");
  EXPECT_TRUE(line_reader_input_available(p.reader.get()));
  EXPECT_EQ(p.next(), "stop");
  // The pipe is empty now; the second line waits in the reader's buffer.
  EXPECT_TRUE(line_reader_input_available(p.reader.get()));
  EXPECT_EQ(p.next(), "isready");
  EXPECT_FALSE(line_reader_input_available(p.reader.get()));
  // A line that arrives in pieces is available only once its end is there: a search that
  // polls must never block waiting for the rest of it.
  p.write_text("sto");
  EXPECT_FALSE(line_reader_input_available(p.reader.get()));
  p.write_text("p\n");
  EXPECT_TRUE(line_reader_input_available(p.reader.get()));
  EXPECT_EQ(p.next(), "stop");
  p.write_text("partial");
  EXPECT_FALSE(line_reader_input_available(p.reader.get()));
  p.close_writer();
  EXPECT_TRUE(line_reader_input_available(p.reader.get()));  // the hang-up counts
  EXPECT_EQ(p.next(), "partial");
  EXPECT_TRUE(line_reader_input_available(p.reader.get()));
  EXPECT_EQ(p.next(), "<end>");
}

}  // namespace
}  // namespace tarvelo
