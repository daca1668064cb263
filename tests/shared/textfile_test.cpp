/*
 * Checks the text file helpers against real files in a temporary home. It covers code page 932
 * with CRLF lines and whole-file replacement that keeps the old file when writing fails. It also
 * covers a size cap and refusal to read or write anything but a regular file. Special files come
 * from save_targets, and FifoUnblocker guards the FIFO cases so that a read blocked in opening
 * comes back within ten seconds and fails instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include "save_targets.h"
#include "shared/textfile.h"
#include "test_support.h"

using testing_support::TempHome;

// writeTextLines ends every line, the last included, with CRLF. readTextFile turns the bytes back
// into the same text, line ends kept.
TEST(TextFile, WritesCodePage932WithCrLf) {
  TempHome home;
  ASSERT_TRUE(text::writeTextLines(home.file(QStringLiteral("a.txt")), {QStringLiteral("さくら"), QStringLiteral("x")}));
  EXPECT_EQ(home.readBytes(QStringLiteral("a.txt")), QByteArray("\x82\xb3\x82\xad\x82\xe7\r\nx\r\n"));
  EXPECT_EQ(text::readTextFile(home.file(QStringLiteral("a.txt"))), QStringLiteral("さくら\r\nx\r\n"));
}

// A missing path or a folder gives no value, not an empty string.
TEST(TextFile, MissingFileReadsAsNothing) {
  TempHome home;
  EXPECT_FALSE(text::readTextFile(home.file(QStringLiteral("none.txt"))));
  EXPECT_FALSE(text::readTextFile(home.path()));  // a folder
}

TEST(TextFile, FailedWriteKeepsThePreviousFile) {
  TempHome home;
  const QString p = home.write(QStringLiteral("keep.txt"), QStringLiteral("old"));
  // A path below a regular file cannot be written, even by root.
  EXPECT_FALSE(text::writeTextFile(p + QStringLiteral("/child.txt"), QStringLiteral("new")));
  EXPECT_EQ(home.read(QStringLiteral("keep.txt")), QStringLiteral("old"));
  // Writing over a folder fails and leaves it alone.
  QDir().mkpath(home.file(QStringLiteral("dir")));
  EXPECT_FALSE(text::writeTextFile(home.file(QStringLiteral("dir")), QStringLiteral("new")));
  EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("dir"))).isDir());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

// writeTextFile adds no line end and truncates, so 5000 bytes become exactly five.
TEST(TextFile, ReplacesWholeFile) {
  TempHome home;
  const QString p = home.write(QStringLiteral("r.txt"), QString(5000, QLatin1Char('z')));
  ASSERT_TRUE(text::writeTextFile(p, QStringLiteral("short")));
  EXPECT_EQ(home.readBytes(QStringLiteral("r.txt")), QByteArray("short"));
}

// Files that report no size, or no end, are read by what they give.
TEST(TextFile, SpecialFilesAreReadByTheirBytesNotTheirSize) {
  // /proc files report a size of zero but still hold text, while /dev/zero never ends and must
  // give no value. Standard error is captured only to keep the refusal message out of the output.
  const std::optional<QString> status = text::readTextFile(QStringLiteral("/proc/self/status"));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->contains(QStringLiteral("Name:")));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(text::readTextFile(QStringLiteral("/dev/zero")).has_value());
  testing::internal::GetCapturedStderr();
}

TEST(TextFile, OversizedFilesAreUnreadable) {
  testing_support::TempHome home;
  const QByteArray line = "key=value\r\n";
  // A file of exactly kMaxTextFileBytes ASCII bytes reads back as that many characters. One byte
  // more makes it unreadable, and the refusal names the file on standard error.
  QByteArray at(text::kMaxTextFileBytes, 'a');
  at.replace(0, line.size(), line);
  const QString fits = home.writeBytes(QStringLiteral("fits.ini"), at);
  const QString over = home.writeBytes(QStringLiteral("over.ini"), at + "b");
  const std::optional<QString> read = text::readTextFile(fits);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), text::kMaxTextFileBytes);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(text::readTextFile(over).has_value());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("over.ini"), std::string::npos) << err;
}

TEST(TextFile, SavesGoOnlyWhereARegularFileMayStand) {
  TempHome home;
  const QString path = home.file(QStringLiteral("saved.txt"));
  // The same target checks run against both writers.
  save_targets::checkSaveTargets(path, [&] { return text::writeTextFile(path, QStringLiteral("new")); });
  save_targets::checkSaveTargets(path, [&] { return text::writeBytesFile(path, "new"); });
  // The refusal reaches a caller that asks for it.
  ASSERT_TRUE(save_targets::makeFifo(path));
  QString error;
  testing::internal::CaptureStderr();
  // Given an error string, the writer also hands the refusal text back to its caller.
  EXPECT_FALSE(text::writeBytesFile(path, "new", &error));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(error.indexOf(QStringLiteral("not a regular file")), -1) << error.toStdString();
}

namespace {

// Opens a FIFO's writing end after a while, so that a reader stuck in opening it comes back and
// fails the test instead of hanging it.
class FifoUnblocker {
 public:
  // The thread waits up to ten seconds for the destructor to set done_. Only on time-out does it
  // open the writing end without blocking. That open succeeds only when a reader has the FIFO
  // open, and so releases that reader.
  explicit FifoUnblocker(const QString& fifo) : path_(QFile::encodeName(fifo)) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(m_);
      if (cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
  }
  // done_ is set under the lock before notifying, so the predicate sees it whether or not the
  // thread is already waiting. join keeps the thread from outliving the members it uses.
  ~FifoUnblocker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  QByteArray path_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  // Declared last so the mutex, condition variable and flag exist before the thread starts using
  // them.
  std::thread thread_;
};

}  // namespace

TEST(TextFile, OnlyRegularFilesAreReadAndOpeningNeverWaits) {
  TempHome home;
  const QString fifo = home.file(QStringLiteral("list.txt"));
  ASSERT_TRUE(save_targets::makeFifo(fifo));
  const QString device = save_targets::makeDevice(home.path());
  ASSERT_TRUE(save_targets::makeSocket(home.file(QStringLiteral("sock"))));
  save_targets::link(fifo, home.file(QStringLiteral("to-fifo.txt")));
  save_targets::link(device, home.file(QStringLiteral("to-device.txt")));
  // Both readers must refuse every non-regular file, and links to them, naming the file on
  // standard error. A missing file is refused silently.
  const struct Case {
    const char* name;
    QString path;
    bool said;  // standard error names the file
  } cases[] = {
      {"FIFO", fifo, true},
      {"link to a FIFO", home.file(QStringLiteral("to-fifo.txt")), true},
      {"device", device, true},
      {"link to a device", home.file(QStringLiteral("to-device.txt")), true},
      {"socket", home.file(QStringLiteral("sock")), true},
      {"folder", home.path().chopped(1), true},
      {"missing file", home.file(QStringLiteral("none.txt")), false},
  };
  // Created before the reads so that an open blocked on the FIFO is released after ten seconds.
  FifoUnblocker guard(fifo);
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(text::readTextFile(c.path).has_value()) << c.name;
    EXPECT_FALSE(text::readBytesFile(c.path, 100).has_value()) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(QFileInfo(c.path).fileName().toStdString()) != std::string::npos, c.said) << c.name << ": " << err;
  }
  // The refused reads leave the FIFO in place.
  EXPECT_TRUE(save_targets::isFifo(fifo));
  // A regular file is read whole, through a link as well.
  home.write(QStringLiteral("real.txt"), QStringLiteral("さくら"));
  save_targets::link(home.file(QStringLiteral("real.txt")), home.file(QStringLiteral("to-real.txt")));
  EXPECT_EQ(text::readTextFile(home.file(QStringLiteral("to-real.txt"))), QStringLiteral("さくら"));
  // readBytesFile takes a byte limit. The six bytes of the text fit a limit of 6, and a limit of 5
  // gives no value.
  EXPECT_EQ(text::readBytesFile(home.file(QStringLiteral("real.txt")), 6), QByteArray("\x82\xb3\x82\xad\x82\xe7"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(text::readBytesFile(home.file(QStringLiteral("real.txt")), 5).has_value());
  testing::internal::GetCapturedStderr();
}
