// The line reader on a Windows pipe, as a GUI gives it to the engine: the reads are done by
// a thread, so whether a line is waiting shows up shortly after it was written, and the test
// never blocks while it does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <bit>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/processors.h"

namespace tarvelo {
namespace {

struct WindowsPipeReader {
  WindowsPipeReader() {
    HANDLE read_end;
    EXPECT_TRUE(CreatePipe(&read_end, &writer, nullptr, 0));
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_BINARY);
    EXPECT_GE(fd, 0);
    line_reader_init(reader.get(), fd);
  }
  ~WindowsPipeReader() { close_writer(); }
  void write_text(const std::string& text) {
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(writer, text.data(), static_cast<DWORD>(text.size()), &put, nullptr));
    ASSERT_EQ(put, text.size());
  }
  void close_writer() {
    if (writer != nullptr) CloseHandle(writer);
    writer = nullptr;
  }
  // Polls for up to two seconds; each poll must return at once.
  bool becomes_available() {
    const int64_t start = now_us();
    while (now_us() - start < 2000000) {
      const int64_t before = now_us();
      const bool available = line_reader_input_available(reader.get());
      EXPECT_LT(now_us() - before, 50000) << "a poll blocked";
      if (available) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  std::string next() {
    if (!line_reader_read(reader.get(), line.get())) return "<end>";
    return line.get();
  }
  HANDLE writer = nullptr;
  int fd = -1;
  std::unique_ptr<LineReader> reader = std::make_unique<LineReader>();
  std::unique_ptr<char[]> line = std::make_unique<char[]>(MAX_LINE_LENGTH + 1);
};

TEST(WindowsPipe, PartialLinesNeverBlockAndTheClosedPipeEndsTheInput) {
  WindowsPipeReader p;
  EXPECT_FALSE(p.becomes_available());
  p.write_text("sto");
  EXPECT_FALSE(p.becomes_available());
  p.write_text("p\r\nisready\r\n");
  ASSERT_TRUE(p.becomes_available());
  EXPECT_EQ(p.next(), "stop");
  EXPECT_TRUE(p.becomes_available());
  EXPECT_EQ(p.next(), "isready");
  p.write_text("partial");
  EXPECT_FALSE(p.becomes_available());
  p.close_writer();
  ASSERT_TRUE(p.becomes_available());  // the broken pipe counts
  EXPECT_EQ(p.next(), "partial");
  EXPECT_EQ(p.next(), "<end>");
}

// Far more than the reading thread holds at once and than a pipe buffers: nothing is lost or
// reordered where the thread waits for its bytes to be taken.
TEST(WindowsPipe, LongInputArrivesWholeAndInOrder) {
  WindowsPipeReader p;
  constexpr int LINES = 40000;
  std::thread writer([&] {
    std::string text;
    for (int i = 0; i < LINES; ++i) text += "position startpos moves e2e4 e7e5 " + std::to_string(i) + "\n";
    text += std::string(MAX_LINE_LENGTH + 10, 'x') + "\nlast\n";
    p.write_text(text);
    p.close_writer();
  });
  for (int i = 0; i < LINES; ++i) ASSERT_EQ(p.next(), "position startpos moves e2e4 e7e5 " + std::to_string(i));
  EXPECT_EQ(p.next(), std::string(MAX_LINE_LENGTH, 'x'));
  EXPECT_EQ(p.next(), "last");
  EXPECT_EQ(p.next(), "<end>");
  writer.join();
}

// The count follows the affinity mask the process is given.
TEST(WindowsProcessors, UsableCountFollowsTheAffinityMask) {
  DWORD_PTR process_mask = 0, system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
  const DWORD_PTR lowest = process_mask & (~process_mask + 1);
  if (!SetProcessAffinityMask(GetCurrentProcess(), lowest)) GTEST_SKIP() << "affinity cannot be set here";
  EXPECT_EQ(usable_processor_count(), 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process_mask));
  EXPECT_EQ(usable_processor_count(), std::popcount(static_cast<unsigned long long>(process_mask)));
}

}  // namespace
}  // namespace tarvelo
