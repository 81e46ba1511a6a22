// Whole writes and reads: a write interrupted by signals part-way, or
// before it moves a byte, still delivers everything in order.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "posixio/file_io.h"
#include "tests/support/test_support.h"

namespace {

void on_signal(int) {}

// While it lives, SIGUSR1 interrupts system calls instead of restarting them.
class interrupting_signal {
 public:
  interrupting_signal() {
    struct sigaction interrupt {};
    interrupt.sa_handler = on_signal;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = 0;  // no SA_RESTART
    ::sigaction(SIGUSR1, &interrupt, &previous_);
  }
  ~interrupting_signal() { ::sigaction(SIGUSR1, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

TEST(FileIo, WriteAllDeliversEverythingThroughInterruptedAndShortWrites) {
  interrupting_signal interrupts;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = pattern(1 << 20);
  const pthread_t writer = ::pthread_self();
  std::atomic<bool> writing{true};

  // The reader drains the pipe in small pieces and interrupts the writer,
  // which waits on a full pipe, after each one.
  std::string received;
  std::thread reader([&] {
    char piece[4096];
    ssize_t n;
    while ((n = ::read(ends[0], piece, sizeof piece)) > 0) {
      received.append(piece, static_cast<std::size_t>(n));
      if (writing) ::pthread_kill(writer, SIGUSR1);
    }
  });
  const std::string_view first(text.data(), text.size() / 2), second(text.data() + first.size(),
                                                                     text.size() - first.size());
  const posixio::byte_span pieces[] = {{first.data(), first.size()}, {second.data(), second.size()}};
  const bool written = posixio::write_all(ends[1], pieces);
  writing = false;
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);

  EXPECT_TRUE(written);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text);
}

TEST(FileIo, WriteAllFailsOnADescriptorThatCannotBeWritten) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_FALSE(posixio::write_all(ends[0], "text"));
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(FileIo, ReadFileGivesTheWholeContentOrFalse) {
  testsupport::temp_dir dir;
  const std::string big = pattern(200000);
  testsupport::write_file(dir.file("big"), big);
  testsupport::write_file(dir.file("empty"), "");
  std::string content = "stale";
  ASSERT_TRUE(posixio::read_file(dir.file("big"), content));
  EXPECT_TRUE(content == big);
  ASSERT_TRUE(posixio::read_file(dir.file("empty"), content));
  EXPECT_EQ(content, "");
  EXPECT_FALSE(posixio::read_file(dir.file("missing"), content));
  EXPECT_FALSE(posixio::read_file(dir.path(), content));
}

}  // namespace
