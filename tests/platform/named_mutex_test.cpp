/*
 * Tests NamedMutex, a lock shared between processes by name and backed by a private regular file
 * under the runtime folder's mutex directory. Peer child processes try the lock and report
 * "locked", "busy" or "released". Within one thread the lock nests, so each lock or tryLock needs
 * its own unlock before another process can take it. A holder that dies frees the lock, and lock()
 * waits a bounded time and gives Busy if the holder keeps it.
 */
#include "platform/named_mutex.h"

#include "platform_support.h"

#include <signal.h>
#include <sys/stat.h>

using platform::MutexState;
using platform::NamedMutex;
using platform_testing::Peer;
using platform_testing::RuntimeDir;

TEST(NamedMutex, LockFileIsPrivateAndTheHoldingThreadMayLockAgain) {
  RuntimeDir dir;
  NamedMutex first = NamedMutex::lock(QStringLiteral("sakura"));
  ASSERT_TRUE(first.isLocked()) << first.error().toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.sakura() + QStringLiteral("/mutex/sakura")).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // tryLock from the thread that holds the lock succeeds again instead of reporting Busy.
  NamedMutex again = NamedMutex::tryLock(QStringLiteral("sakura"));
  EXPECT_TRUE(again.isLocked());
  EXPECT_TRUE(platform::isNamedMutexHeld(QStringLiteral("sakura")));
  {
    Peer other({QStringLiteral("lock"), QStringLiteral("sakura")});
    EXPECT_EQ(other.nextLine(), "busy");
  }
  first.unlock();
  {
    Peer other({QStringLiteral("lock"), QStringLiteral("sakura")});
    // One of two unlocks has been made, so another process must still find it taken.
    EXPECT_EQ(other.nextLine(), "busy");  // still held once
  }
  again.unlock();
  EXPECT_FALSE(platform::isNamedMutexHeld(QStringLiteral("sakura")));
  Peer other({QStringLiteral("lock"), QStringLiteral("sakura")});
  EXPECT_EQ(other.nextLine(), "locked");
  EXPECT_TRUE(platform::isNamedMutexHeld(QStringLiteral("sakura")));
}

TEST(NamedMutex, WaitGivesUpWhileHeldAndTakesTheLockOfADeadHolder) {
  RuntimeDir dir;
  const QString name = platform::fmoMutexName(QStringLiteral("Sakura"));
  EXPECT_EQ(name, QStringLiteral("SakuraFMO"));
  Peer holder({QStringLiteral("lock"), name});
  ASSERT_EQ(holder.nextLine(), "locked");

  EXPECT_TRUE(platform::isNamedMutexHeld(name));
  EXPECT_EQ(NamedMutex::tryLock(name).state(), MutexState::Busy);
  EXPECT_EQ(NamedMutex::lock(name).state(), MutexState::Busy);  // the whole standard wait

  holder.kill();  // dies holding it: the lock is abandoned, and so free
  NamedMutex m = NamedMutex::lock(name);
  EXPECT_EQ(m.state(), MutexState::Locked);
}

TEST(NamedMutex, WaitEndsWhenTheHolderLetsGo) {
  RuntimeDir dir;
  // The holder lets go after 300 ms, so lock() here succeeds inside its wait, and only then does
  // the peer print "released".
  Peer holder({QStringLiteral("lock"), QStringLiteral("SakuraFMO"), QStringLiteral("300")});
  ASSERT_EQ(holder.nextLine(), "locked");
  NamedMutex m = NamedMutex::lock(QStringLiteral("SakuraFMO"));
  EXPECT_TRUE(m.isLocked());
  EXPECT_EQ(holder.nextLine(), "released");
}

TEST(NamedMutex, SingleInstanceCheck) {
  RuntimeDir dir;
  const QString name = QStringLiteral("pelorin-instance");
  EXPECT_FALSE(platform::isNamedMutexHeld(name));
  NamedMutex mine = NamedMutex::tryLock(name);
  ASSERT_TRUE(mine.isLocked());
  Peer second({QStringLiteral("lock"), name});
  EXPECT_EQ(second.nextLine(), "busy");
  mine.unlock();
  Peer third({QStringLiteral("lock"), name});
  EXPECT_EQ(third.nextLine(), "locked");
  // Nesting applies only to the holder: while the third peer has the lock, tryLock in this process
  // is Busy.
  EXPECT_EQ(NamedMutex::tryLock(name).state(), MutexState::Busy);
}
