// The line reader on a Windows pipe, as a GUI gives it to the engine: the reads are done by
// a thread, so whether a line is waiting shows up shortly after it was written, and the test
// never blocks while it does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The end of input right behind a line and a partial one: the poll reports each of them, so
// that a search sees "the input has ended" (and ends) rather than searching on for good.
TEST(WindowsPipe, EndBehindALineAndAPartialOneIsSeen) {
  WindowsPipeReader p;
  p.write_text("go\npartial");
  p.close_writer();
  ASSERT_TRUE(p.becomes_available());
  EXPECT_EQ(p.next(), "go");
  ASSERT_TRUE(p.becomes_available());
  EXPECT_EQ(p.next(), "partial");
  ASSERT_TRUE(p.becomes_available());
  EXPECT_EQ(p.next(), "<end>");
}

// Three times what the reading thread holds before it waits for its bytes to be taken, and
// far more than a pipe buffers, taken only once that thread is waiting: nothing is lost or
// reordered, and taking bytes wakes it. A reader that is never woken leaves both sides
// waiting for good, so the reading runs against a deadline.
TEST(WindowsPipe, LongInputArrivesWholeAndInOrder) {
  auto* p = new WindowsPipeReader;  // left behind if the reading hangs
  constexpr int LINES = 75000;  // about 3 MB
  auto line_of = [](int i) { return "position startpos moves e2e4 e7e5 " + std::to_string(i); };
  std::thread writer([&] {
    std::string text;
    for (int i = 0; i < LINES; ++i) text += line_of(i) + "\n";
    text += std::string(MAX_LINE_LENGTH + 10, 'x') + "\nlast\n";
    p->write_text(text);
    p->close_writer();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the hold fills up meanwhile
  std::atomic<int> mismatches{0};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < LINES; ++i)
      if (p->next() != line_of(i)) ++mismatches;
    if (p->next() != std::string(MAX_LINE_LENGTH, 'x')) ++mismatches;
    if (p->next() != "last") ++mismatches;
    if (p->next() != "<end>") ++mismatches;
    done = true;
  });
  const int64_t start = now_us();
  while (!done && now_us() - start < 60000000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!done) {
    std::fprintf(stderr, "the reading has hung: the reader thread is not woken when its bytes are taken\n");
    std::fflush(stderr);
    std::_Exit(1);  // both threads are stuck on the pipe reader; there is nothing to clean up
  }
  reader.join();
  writer.join();
  EXPECT_EQ(mismatches.load(), 0);
  delete p;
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
