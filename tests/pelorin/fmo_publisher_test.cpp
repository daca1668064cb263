/*
 * Exercises the FMO publisher the way other processes see it: the fixture points XDG_RUNTIME_DIR
 * at a temporary folder, resets the publisher, settings and ghost table, and captures message
 * boxes and queued talks in two vectors. Tests drive the publisher through its mdlFMO calls, then
 * read the block files byte by byte, as a client does, and split the text into entries with
 * parseEntries. Cross-process locking is checked with forked children: LockHolder keeps an flock
 * lock until released or killed, and heldForOthers probes one without blocking. Each test must
 * clear any box it expects, because TearDown fails on leftovers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pelorin/ghosts/fmo_publisher.h"
#include "shared/sstp_client.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/runtime_folder.h"
#include "shared/fmo_text.h"
#include "shared/ghost_def.h"
#include "test_support.h"

using testing_support::TempHome;

// Readable failures; QString lives in the global namespace, where the printer is looked for.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A window handle of the form pid * 256 + k with more digits than the ids keep.
constexpr platform::WindowHandle kHwnd = 3141592 * 256 + 1;  // 804247553
// Separates key from value inside each line; every line of a block ends in CRLF.
const QString kSep = QString(QChar(0x01));
// Own ids are this prefix plus a four-digit running number; 7553 are the last four digits of kHwnd
// (804247553).
const QString kOwn = QStringLiteral("PELORIN-FileMapObject7553");

// Builds the three lines of one entry, for example entry("SSP-1", "1111", ...) begins
// "SSP-1.hwnd", kSep, "1111", CRLF, then the .name and .keroname lines in that order.
QString entry(const QString& id, const QString& hwnd, const QString& name, const QString& kero) {
  return id + ".hwnd" + kSep + hwnd + "\r\n" + id + ".name" + kSep + name + "\r\n" + id + ".keroname" + kSep + kero + "\r\n";
}
// The running number is zero-padded to four digits, so own(2, ...) has the id
// PELORIN-FileMapObject75530002 and the hwnd kHwnd.
QString own(int n, const QString& name, const QString& kero) {
  return entry(kOwn + QString::number(n).rightJustified(4, '0'), QString::number(kHwnd), name, kero);
}
// The built-in ghost's entry, which the tests expect first in every block Pelorin publishes to.
QString pl(int n) { return own(n, QStringLiteral("ＰＬたん"), QStringLiteral("うにゅうモドキ")); }
// Keeper ids end in five digits after the hyphen; the name is always ruz here, and only the digits
// and hwnd vary.
QString keeper(const QString& digits, const QString& hwnd) {
  return entry("PELORIN-FMOKeeperSystem-" + digits, hwnd, QStringLiteral("ruz"), QStringLiteral("うにゅうモドキ"));
}
// Entries another mascot program would have written, with hwnds that are not kHwnd.
const QString kSspSakura = entry("SSP-1", "1111", QStringLiteral("さくら"), QStringLiteral("うにゅう"));
const QString kSspOther = entry("SSP-2", "2222", QStringLiteral("毒子"), QStringLiteral("ポチ"));

// What a block file holds, read as a client sees the bytes.
struct BlockBytes {
  // Stays false when the file cannot be opened, and then every other field keeps its default.
  bool exists = false;
  qsizetype fileSize = 0;
  // The first four bytes read little-endian; stays 0 when the file is shorter than four bytes.
  quint32 sizeField = 0;
  QString text;           // up to the first NUL after the size field
  bool nulPadded = false;  // every byte after the text is NUL
  // The whole file as read, for checks at exact byte offsets.
  QByteArray raw;
};

struct Entry {
  QString id, hwnd, name, kero;
  bool operator==(const Entry&) const = default;
};
// Lets gtest print Entry values in failure messages instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << e.id.toStdString() << "/" << e.hwnd.toStdString() << "/" << e.name.toStdString() << "/" << e.kero.toStdString();
}

// Joins the ".hwnd" lines with the first ".name" and ".keroname" line of the same id.
std::vector<Entry> parseEntries(const QString& text) {
  struct Line {
    QString id, key, value;
  };
  std::vector<Line> lines;
  // Empty pieces are skipped, so the final CRLF of a block gives no empty line.
  for (const QString& l : text.split("\r\n", Qt::SkipEmptyParts)) {
    // A line without kSep gets -1 here; left(-1) then keeps the whole line as key and the value
    // stays empty.
    const qsizetype sep = l.indexOf(kSep);
    const QString key = l.left(sep);
    // The id is everything before the last dot of the key, so dots inside an id survive; a key
    // with no dot yields the whole key as both id and key.
    const qsizetype dot = key.lastIndexOf('.');
    lines.push_back({key.left(dot), key.mid(dot + 1), sep < 0 ? QString() : l.mid(sep + 1)});
  }
  std::vector<Entry> out;
  // Entries come out in the order of their .hwnd lines; an id with no .hwnd line yields no entry
  // at all.
  for (const Line& l : lines) {
    if (l.key != "hwnd") continue;
    Entry e{l.id, l.value, {}, {}};
    for (const Line& m : lines) {
      if (m.id != l.id) continue;
      // Key matching is case-sensitive, so an entry written with ".NAME" gets an empty name here
      // even though the publisher finds it.
      if (m.key == "name" && e.name.isEmpty()) e.name = m.value;
      if (m.key == "keroname" && e.kero.isEmpty()) e.kero = m.value;
    }
    out.push_back(e);
  }
  return out;
}

// Reduces entries to "name,kero" strings so whole lists compare in one expectation.
std::vector<QString> names(const std::vector<Entry>& entries) {
  std::vector<QString> out;
  for (const Entry& e : entries) out.push_back(e.name + "," + e.kero);
  return out;
}

// A second process that holds a lock file with flock until released or killed.
class LockHolder {
 public:
  // Two pipes: the child reports on ready whether it got the lock, then blocks reading hold until
  // the parent closes its end; if a pipe cannot be made, no child starts and locked() is false.
  explicit LockHolder(const QByteArray& path) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      // O_CREAT lets the holder take a lock file that does not yet exist.
      const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
      // A blocking flock: the child waits if someone else holds the lock, and reports '1' only
      // when both open and lock succeed.
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(hold[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char c = 0;
    // Blocks until the child reports; a child that dies before writing gives EOF, which counts as
    // not locked.
    locked_ = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
  }
  ~LockHolder() { release(); }
  bool locked() const { return locked_; }
  // Closing the hold end makes the child's read return so it exits, and the kernel drops its lock;
  // reaping then waits for that, so the lock is free once this returns. A second call does
  // nothing.
  void release() {
    if (hold_ >= 0) ::close(hold_);
    hold_ = -1;
    reap();
  }
  // A holder that dies without letting go.
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    release();
  }

 private:
  // Waiting avoids a zombie child; setting pid_ to -1 makes later calls no-ops.
  void reap() {
    if (pid_ <= 0) return;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int hold_ = -1;
  bool locked_ = false;
};

// Whether another process finds the lock file taken.
bool heldForOthers(const QByteArray& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(path.constData(), O_RDWR);
    if (fd < 0) ::_exit(2);
    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? 1 : 3));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Turns a mutex name into its lock file path, encoded like every other runtime object.
QByteArray mutexPath(const QString& name) {
  return platform::runtimeObjectPath(platform::RuntimeSubfolder::Mutexes, platform::encodeRuntimeName(name));
}

class FmoPublisher : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whether the variable was set is kept apart from its value, so TearDown can unset it instead
    // of leaving it empty.
    hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    // Set before restart, so every block and lock file the publisher makes lands in this test's
    // temporary folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    restart();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    mdlGhost::SetGhostTableOptions({});
    mdlGhost::ResetGhostTable();
  }

  void TearDown() override {
    mdlFMO::ResetPublisher();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    mdlGhost::ResetGhostTable();
    if (hadRuntime_)
      qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    else
      qunsetenv("XDG_RUNTIME_DIR");
    // gtest evaluates the streamed message only on failure, so front() is reached only when boxes
    // holds something.
    EXPECT_TRUE(boxes.empty()) << boxes.front().first.toStdString();
  }

  // The publisher as a new run of the program finds it.
  void restart() {
    mdlFMO::ResetPublisher();
    // Tests may set another handle after restart, as the handle-digits test does.
    mdlFMO::SetMainWindow(kHwnd);
    // Boxes are recorded instead of shown, so tests can check their text and title.
    mdlFMO::SetMessageBox([this](const QString& text, const QString& title) { boxes.push_back({text, title}); });
    // Cleared so reload only sees talks queued after this point.
    mdlSSTP::scriptQueue().Reset();
  }

  // Another program's update report, and the talk it gave the viewer, if any.
  void reload() {
    mdlFMO::ReloadFMOatSSP();
    const mdlSSTP::ScriptRequest r = mdlSSTP::scriptQueue().PopScriptRequest();
    if (!r.Script.isEmpty()) talks.push_back(r.Script.chopped(2));  // without the "\e" the queue adds
  }

  // Read, change, apply: only the fields the lambda touches differ from the current settings.
  void settings(const std::function<void(mdlSettings::SettingsRecord&)>& change) {
    mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
    change(s);
    mdlSettings::ApplySettings(s);
  }

  // Each call writes its own definition file g1.txt, g2.txt and so on, so earlier ghosts are never
  // overwritten; the test expects every loaded ghost to get an index above 1.
  int addGhost(const QString& sakura, const QString& unyu, bool enabled = true, bool publish = true) {
    const QString file = QStringLiteral("g%1.txt").arg(++ghostFiles_);
    const QString path = home_.write(file, "PLG2 g\nGHOST," + sakura + "," + unyu + ",BASIC,g.bmp\n/EOF\n");
    const int index = mdlGhost::LoadGhostDefinition(path);
    EXPECT_GT(index, 1);
    mdlGhost::SetGhostEnabled(index, enabled);
    mdlGhost::SetGhostPublish(index, publish);
    return index;
  }

  QString blockFile(const QString& name) const {
    // Block files live in sakura/fmo under the runtime folder, named by the same encoding the
    // platform uses.
    return runtime_.path() + "/sakura/fmo/" + QString::fromLatin1(platform::encodeRuntimeName(name));
  }

  BlockBytes block(const QString& name = QStringLiteral("Sakura")) const {
    BlockBytes b;
    QFile f(blockFile(name));
    if (!f.open(QIODevice::ReadOnly)) return b;
    b.exists = true;
    b.raw = f.readAll();
    b.fileSize = b.raw.size();
    // Too short for a size field: text stays empty and sizeField 0.
    if (b.raw.size() < 4) return b;
    b.sizeField = qFromLittleEndian<quint32>(b.raw.constData());
    // The text ends at the first NUL at or after offset 4, or at the end of the file when there is
    // none.
    qsizetype end = b.raw.indexOf('\0', 4);
    if (end < 0) end = b.raw.size();
    b.text = platform::fromCp932(b.raw.mid(4, end - 4));
    // True when all bytes from the NUL on are NUL; a 65536-byte file with 100 text bytes needs all
    // 65432 bytes from offset 104 on to be NUL.
    b.nulPadded = b.raw.mid(end).count('\0') == b.raw.size() - end;
    return b;
  }

  // Writes a block as another mascot program would: under its mutex, text then NUL bytes.
  void putBlock(const QString& text, const QString& name = QStringLiteral("Sakura")) {
    // The mutex stays locked until this function returns, so the write happens under it, as other
    // programs do.
    platform::NamedMutex m = platform::NamedMutex::lock(platform::fmoMutexName(name));
    ASSERT_TRUE(m.isLocked());
    platform::FmoBlock b = platform::FmoBlock::open(name, platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
    ASSERT_TRUE(b.isOpen());
    ASSERT_TRUE(b.write(0, fmoText::encode(text)));
  }

  // The lock file of a block, where something else may be put in its way.
  QString mutexFile(const QString& name) const {
    return runtime_.path() + "/sakura/mutex/" + QString::fromLatin1(platform::encodeRuntimeName(name));
  }

  // Title and text of every box the publisher tried to show, in order.
  std::vector<std::pair<QString, QString>> boxes;
  // Talk scripts queued by reload, without the trailing "\e".
  std::vector<QString> talks;

 private:
  // Created before SetUp runs and removed with the fixture, together with every block and lock
  // file in it.
  QTemporaryDir runtime_;
  TempHome home_;
  int ghostFiles_ = 0;
  bool hadRuntime_ = false;
  QByteArray oldRuntime_;
};

TEST_F(FmoPublisher, AnnouncesBuiltInPublishedAndDefaultGhostsInOrder) {
  addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
  addGhost(QStringLiteral("もち子"), QStringLiteral("だいふく"), true, false);  // not for the FMO
  addGhost(QStringLiteral("夜キリ"), QStringLiteral("ぽこ"), false, true);      // disabled
  addGhost(QStringLiteral("毒子"), QStringLiteral("ポチ"));

  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_TRUE(mdlFMO::LastRefreshSucceeded());

  const BlockBytes b = block();
  ASSERT_TRUE(b.exists);
  // The block is always 65536 bytes, and its size field counts the whole file, the four bytes of
  // the field included.
  EXPECT_EQ(b.fileSize, 65536);
  EXPECT_EQ(b.sizeField, 65536u);
  EXPECT_TRUE(b.nulPadded);
  // Order: built-in ghost, then each enabled and published ghost in load order, then the default
  // さくら entry; もち子 is not published and 夜キリ is disabled.
  EXPECT_EQ(b.text, pl(1) + own(2, QStringLiteral("霧島キリ"), QStringLiteral("ぽこ")) + own(3, QStringLiteral("毒子"), QStringLiteral("ポチ")) +
                        own(4, QStringLiteral("さくら"), QStringLiteral("うにゅう")));
  // The text is code page 932 on the wire.
  EXPECT_EQ(b.raw.mid(4, platform::toCp932(b.text).size()), platform::toCp932(b.text));

  // A second refresh replaces the entries instead of adding to them.
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  // Four entries, not eight: the old ones were taken out before the new ones went in.
  EXPECT_EQ(parseEntries(block().text).size(), 4u);
}

TEST_F(FmoPublisher, ClientsReadWhatIsPublished) {
  addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
  // Another program announced before; its entry stays behind Pelorin's own.
  ASSERT_TRUE(mdlFMO::WriteFMO(QStringLiteral("ssp.hwnd\x01") + QStringLiteral("4242\r\nssp.name\x01") +
                                   QStringLiteral("ゆうか\r\nssp.keroname\x01") + QStringLiteral("うい\r\n"),
                               QStringLiteral("Sakura")));
  // The entry written before sits behind Pelorin's three, so the client sees it as the fourth.
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  ASSERT_TRUE(mdlSstpClient::ReadFMOEntries());
  struct Want {
    const char16_t* name;
    const char16_t* kero;
    int32_t hwnd;
  } wants[] = {{u"ＰＬたん", u"うにゅうモドキ", kHwnd}, {u"霧島キリ", u"ぽこ", kHwnd}, {u"さくら", u"うにゅう", kHwnd}, {u"ゆうか", u"うい", 4242}};
  // The client numbers entries from 1, hence GetFMOEntry(i + 1).
  ASSERT_EQ(mdlSstpClient::GetFMOEntryCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const mdlSstpClient::FMOEntry e = mdlSstpClient::GetFMOEntry(i + 1);
    EXPECT_EQ(e.Name, QString::fromUtf16(wants[i].name));
    EXPECT_EQ(e.KeroName, QString::fromUtf16(wants[i].kero));
    EXPECT_EQ(e.HWnd, wants[i].hwnd);
  }
}

TEST_F(FmoPublisher, IdsCarryTheLastDigitsOfTheHandle) {
  struct Case {
    platform::WindowHandle hwnd;
    const char* ownId;
    const char* keeperId;
  };
  // Worked rows: 804247553 gives 7553 and 47553; 257 is padded to 0257 and 00257; 2560000 gives
  // 0000 and 60000; 12345 gives 2345 and the full 12345.
  const Case cases[] = {
      {804247553, "PELORIN-FileMapObject75530001", "PELORIN-FMOKeeperSystem-47553"},
      {257, "PELORIN-FileMapObject02570001", "PELORIN-FMOKeeperSystem-00257"},
      {2560000, "PELORIN-FileMapObject00000001", "PELORIN-FMOKeeperSystem-60000"},
      {12345, "PELORIN-FileMapObject23450001", "PELORIN-FMOKeeperSystem-12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hwnd);
    restart();
    mdlFMO::SetMainWindow(c.hwnd);
    // Publishing goes to SakuraPL while the keeper entry stands alone in Sakura.
    settings([](auto& s) {
      s.UseOtherFMO = true;
      s.OtherFMOName = QStringLiteral("SakuraPL");
      s.KeepNomalFMO = true;
    });
    ASSERT_TRUE(mdlFMO::RefreshFMO());
    const std::vector<Entry> published = parseEntries(block(QStringLiteral("SakuraPL")).text);
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published[0], (Entry{c.ownId, QString::number(c.hwnd), QStringLiteral("ＰＬたん"), QStringLiteral("うにゅうモドキ")}));
    EXPECT_EQ(parseEntries(block().text),
              (std::vector<Entry>{{c.keeperId, QString::number(c.hwnd), QStringLiteral("ruz"), QStringLiteral("うにゅうモドキ")}}));
    // Shutting down lets the next row start without blocks or locks.
    mdlFMO::ShutdownFMO();
  }
}

TEST_F(FmoPublisher, InstalledSakuraReplacesTheDefaultEntryOnlyWhenPublished) {
  struct Case {
    bool enabled, publish;
    std::vector<QString> expected;
  };
  // All three rows give the same names: published, the installed さくら takes its place in list order
  // after 霧島キリ; otherwise the default entry falls in that same last place.
  const Case cases[] = {
      {true, true, {"ＰＬたん,うにゅうモドキ", "霧島キリ,ぽこ", "さくら,うにゅう"}},
      {true, false, {"ＰＬたん,うにゅうモドキ", "霧島キリ,ぽこ", "さくら,うにゅう"}},
      {false, true, {"ＰＬたん,うにゅうモドキ", "霧島キリ,ぽこ", "さくら,うにゅう"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.publish);
    mdlGhost::ResetGhostTable();
    addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
    addGhost(QStringLiteral("さくら"), QStringLiteral("うにゅう"), c.enabled, c.publish);
    ASSERT_TRUE(mdlFMO::RefreshFMO());
    const std::vector<Entry> e = parseEntries(block().text);
    EXPECT_EQ(names(e), c.expected);
  }
  // Published: the installed entry comes in list order, and no extra one follows.
  mdlGhost::ResetGhostTable();
  addGhost(QStringLiteral("さくら"), QStringLiteral("うにゅう"));
  addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_EQ(names(parseEntries(block().text)),
            (std::vector<QString>{"ＰＬたん,うにゅうモドキ", "さくら,うにゅう", "霧島キリ,ぽこ"}));
  // Three entries were published, numbered 0001 to 0003.
  EXPECT_EQ(mdlFMO::RunningNumber(), 3);
}

TEST_F(FmoPublisher, LeavesOutGhostsAnotherProgramAnnounces) {
  // The other program writes its keys in its own case; names are found regardless.
  const QString foreign = kSspSakura + entry("SSP-2", "2222", QStringLiteral("霧島キリ"), QStringLiteral("ぽこ")).replace(".name", ".NAME") +
                          entry("SSP-3", "3333", QStringLiteral("ruz"), QStringLiteral("ぶ")) +
                          entry("SSP-4", "4444", QStringLiteral("もち子"), QStringLiteral("別の")) + "SSP-4.extra" + kSep + "x\r\n";
  struct Case {
    bool dedup;
    std::vector<QString> ownNames;
  };
  // With de-duplication on, さくら and 霧島キリ are dropped because SSP-1 and SSP-2 carry the same pair;
  // もち子 stays because its keroname differs, and ruz stays although SSP-3 matches.
  const Case cases[] = {
      {true, {"ＰＬたん,うにゅうモドキ", "ruz,ぶ", "もち子,だいふく"}},
      {false, {"ＰＬたん,うにゅうモドキ", "さくら,うにゅう", "霧島キリ,ぽこ", "ruz,ぶ", "もち子,だいふく"}},
  };
  addGhost(QStringLiteral("さくら"), QStringLiteral("うにゅう"));
  addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
  addGhost(QStringLiteral("ruz"), QStringLiteral("ぶ"));  // the keeper's name is never left out
  addGhost(QStringLiteral("もち子"), QStringLiteral("だいふく"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dedup);
    // Put back every round, because each refresh rewrote the block.
    putBlock(foreign);
    settings([&](auto& s) { s.UnsetFMOOfExistingGhost = c.dedup; });
    ASSERT_TRUE(mdlFMO::RefreshFMO());
    const QString text = block().text;
    const std::vector<Entry> all = parseEntries(text);
    // Pelorin's entries come first, so the first ownNames.size() entries are its own.
    std::vector<Entry> mine(all.begin(), all.begin() + c.ownNames.size());
    EXPECT_EQ(names(mine), c.ownNames);
    for (const Entry& e : mine) EXPECT_TRUE(e.id.startsWith(kOwn));
    // Every line of the other program stays, after Pelorin's entries.
    EXPECT_TRUE(text.endsWith(foreign));
    // The foreign part adds four entries, SSP-1 to SSP-4; the extra SSP-4 line gives no entry of
    // its own.
    EXPECT_EQ(all.size(), c.ownNames.size() + 4);
  }
  const std::vector<mdlFMO::FMOEntry> seen = mdlFMO::ForeignEntries();
  EXPECT_TRUE(seen.empty());  // the last run did not de-duplicate
  settings([](auto& s) { s.UnsetFMOOfExistingGhost = true; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  const std::vector<mdlFMO::FMOEntry> found = mdlFMO::ForeignEntries();
  // Four foreign entries in block order; found[1] has its name although the key was written as
  // ".NAME".
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[1].Id, "SSP-2");
  EXPECT_EQ(found[1].HWnd, 2222);
  EXPECT_EQ(found[1].Name, QStringLiteral("霧島キリ"));
  EXPECT_EQ(found[1].KeroName, QStringLiteral("ぽこ"));
}

TEST_F(FmoPublisher, AnotherProgramsLinesBetweenOwnEntriesAreLost) {
  const QString before = entry("SSP-A", "10", "a", "b");
  const QString between = entry("SSP-B", "20", "c", "d");
  const QString after = entry("SSP-C", "30", "e", "f");
  putBlock(before + pl(1) + between + own(2, "x", "y") + after);
  settings([](auto& s) { s.UnsetFMOOfExistingGhost = false; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  // The old own entries go together with SSP-B between them; SSP-A and SSP-C keep their order
  // behind the new entries.
  EXPECT_EQ(block().text, pl(1) + own(2, QStringLiteral("さくら"), QStringLiteral("うにゅう")) + before + after);
}

TEST_F(FmoPublisher, OtherFMONameIsValidatedBeforeUse) {
  struct Case {
    QString asked;
    QString used;
  };
  // Surrounding whitespace is trimmed; an inner space, full-width letters, a backslash, '?', '-'
  // or a path fall back to Sakura, while the punctuation in "0z[]^_`@:" is accepted.
  const Case cases[] = {
      {"SakuraPL", "SakuraPL"},
      {" SakuraPL\t", "SakuraPL"},
      {"Saku ra", "Sakura"},
      {QStringLiteral("ＳａｋｕｒａＰＬ"), "Sakura"},
      {"Sakura\\PL", "Sakura"},
      {"Sakura?", "Sakura"},
      {"Sakura-PL", "Sakura"},
      {"../../etc", "Sakura"},
      {"0z[]^_`@:", "0z[]^_`@:"},
      {"   ", "Sakura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.toStdString());
    settings([&](auto& s) {
      s.UseOtherFMO = true;
      s.OtherFMOName = c.asked;
    });
    ASSERT_TRUE(mdlFMO::RefreshFMO());
    EXPECT_EQ(mdlFMO::CurrentFMOName(), c.used);
    // The requested name is kept exactly as asked, even when another one is used.
    EXPECT_EQ(mdlFMO::RequestedFMOName(), c.asked);
    const BlockBytes b = block(c.used);
    ASSERT_TRUE(b.exists);
    EXPECT_TRUE(b.text.startsWith(pl(1)));
    mdlFMO::ShutdownFMO();
    // The block held only Pelorin's entries, so shutting down removes the file.
    EXPECT_FALSE(block(c.used).exists);
    restart();
  }
  // An empty name publishes nowhere.
  settings([](auto& s) {
    s.UseOtherFMO = true;
    s.OtherFMOName.clear();
  });
  EXPECT_FALSE(mdlFMO::RefreshFMO());
  EXPECT_FALSE(mdlFMO::LastRefreshSucceeded());
  EXPECT_FALSE(block().exists);
}

TEST_F(FmoPublisher, SwitchingNamesWithdrawsFromTheOldBlock) {
  putBlock(kSspOther);
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_EQ(block().text, pl(1) + own(2, QStringLiteral("さくら"), QStringLiteral("うにゅう")) + kSspOther);

  settings([](auto& s) { s.UseOtherFMO = true; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  // Leaving Sakura withdraws Pelorin's entries from it, and the foreign one stays.
  EXPECT_EQ(block().text, kSspOther);
  EXPECT_EQ(block(QStringLiteral("SakuraPL")).text, pl(1) + own(2, QStringLiteral("さくら"), QStringLiteral("うにゅう")));

  // Back again: the other block had only Pelorin's entries and disappears.
  settings([](auto& s) { s.UseOtherFMO = false; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_FALSE(block(QStringLiteral("SakuraPL")).exists);
  EXPECT_EQ(block().text, pl(1) + own(2, QStringLiteral("さくら"), QStringLiteral("うにゅう")) + kSspOther);
  // Only Sakura stays open after the switch back.
  EXPECT_EQ(mdlFMO::OpenBlockNames(), QStringList{"Sakura"});
}

TEST_F(FmoPublisher, KeeperEntryStandsInSakuraWhilePublishingElsewhere) {
  // One left by an earlier run with another window, between another program's entries.
  putBlock(kSspSakura + keeper("11111", "11111") + kSspOther);
  settings([](auto& s) {
    s.UseOtherFMO = true;
    s.KeepNomalFMO = true;
  });
  const QString mine = keeper("47553", QString::number(kHwnd));
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_TRUE(mdlFMO::KeeperOn());
  // The keeper from the earlier run is taken out and the current one is appended after the foreign
  // entries.
  EXPECT_EQ(block().text, kSspSakura + kSspOther + mine);
  // De-duplication looked at the block it publishes into, not at "Sakura".
  EXPECT_EQ(names(parseEntries(block(QStringLiteral("SakuraPL")).text)),
            (std::vector<QString>{"ＰＬたん,うにゅうモドキ", "さくら,うにゅう"}));

  // Each refresh takes it out and puts it back: never twice.
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_EQ(block().text, kSspSakura + kSspOther + mine);
  // Turning the keeper on while it is on still leaves one keeper entry.
  EXPECT_TRUE(mdlFMO::SetFMOKeeper(kHwnd, true));
  EXPECT_EQ(block().text, kSspSakura + kSspOther + mine);

  settings([](auto& s) { s.KeepNomalFMO = false; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_FALSE(mdlFMO::KeeperOn());
  EXPECT_EQ(block().text, kSspSakura + kSspOther);

  // Alone in the block, the keeper takes the block with it when it goes.
  putBlock(QString());
  EXPECT_TRUE(mdlFMO::SetFMOKeeper(kHwnd, true));
  EXPECT_EQ(block().text, mine);
  EXPECT_TRUE(mdlFMO::SetFMOKeeper(kHwnd, false));
  // With the keeper gone nothing is left, so the block file goes too.
  EXPECT_FALSE(block().exists);
}

TEST_F(FmoPublisher, ElevenUpdateReportsGiveNineShortTalksOneLongThenSilence) {
  const QString shortTalk = QStringLiteral("\\t\\s[6]SSP/CROWよりFMO更新がありました。\\e");
  const QString longTalk = QStringLiteral(
      "\\t\\s[4]SSP/CROWよりFMO更新がありました。\\w4\\w8\\n\\nええと、\\w4回数が多いので、\\w8以後報告しません。\\w4\\w8\\n\\n‥‥\\w4いいですよね？\\e");

  reload();  // off: neither a refresh nor a talk
  EXPECT_TRUE(talks.empty());
  EXPECT_FALSE(block().exists);

  settings([](auto& s) { s.RefreshFMOonSSP = true; });
  // Eleven reports give ten talks: nine short ones, the long one tenth, and the eleventh is
  // silent.
  for (int i = 0; i < 11; ++i) reload();
  ASSERT_EQ(talks.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(talks[i], shortTalk) << i;
  EXPECT_EQ(talks[9], longTalk);
  // Silence only stops the talk; the refresh itself still ran.
  EXPECT_TRUE(block().text.startsWith(pl(1)));

  // Turning the setting off starts the count again.
  settings([](auto& s) { s.RefreshFMOonSSP = false; });
  reload();
  // A report while the setting is off resets the count to 0, so the next talk is short again.
  EXPECT_EQ(mdlFMO::SspReportCount(), 0);
  settings([](auto& s) { s.RefreshFMOonSSP = true; });
  reload();
  ASSERT_EQ(talks.size(), 11u);
  EXPECT_EQ(talks[10], shortTalk);
}

TEST_F(FmoPublisher, MinuteRulesAskForARefresh) {
  struct Case {
    bool autoRefresh;
    int minute;
    bool asked;
  };
  // With auto-refresh on, only minutes whose last digit is 1 ask in these rows; 0, 10, 2 and 59 do
  // not.
  const Case cases[] = {
      {false, 1, false}, {false, 11, false}, {true, 1, true},   {true, 11, true},  {true, 21, true}, {true, 31, true},
      {true, 41, true},  {true, 51, true},   {true, 0, false}, {true, 10, false}, {true, 2, false}, {true, 59, false},
  };
  // One successful refresh first, so requests come from the minute rule and not from a failure.
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoRefresh << " " << c.minute);
    settings([&](auto& s) { s.AutoRefreshFMO = c.autoRefresh; });
    mdlFMO::OnMinuteChanged(c.minute);
    EXPECT_EQ(mdlFMO::RefreshRequested(), c.asked);
    // Performing returns whether a refresh was asked and clears the request either way.
    EXPECT_EQ(mdlFMO::PerformRequestedRefresh(), c.asked);
    EXPECT_FALSE(mdlFMO::RefreshRequested());
  }
}

TEST_F(FmoPublisher, BusyMutexFailsTheRefreshAndTheClockAsksAgain) {
  putBlock(kSspOther);
  LockHolder holder(mutexPath(platform::fmoMutexName(QStringLiteral("Sakura"))));
  ASSERT_TRUE(holder.locked());

  // The child holds the lock, so the refresh fails without touching the block and keeps no lock of
  // its own.
  EXPECT_FALSE(mdlFMO::RefreshFMO());
  EXPECT_FALSE(mdlFMO::LastRefreshSucceeded());
  EXPECT_EQ(block().text, kSspOther);  // the block was not touched
  EXPECT_TRUE(mdlFMO::HeldMutexNames().isEmpty());

  // Minute 7 is not a refresh minute, yet the failed refresh makes the clock ask again.
  mdlFMO::OnMinuteChanged(7);
  EXPECT_TRUE(mdlFMO::RefreshRequested());
  EXPECT_TRUE(mdlFMO::PerformRequestedRefresh());
  EXPECT_FALSE(mdlFMO::RefreshRequested());
  // Still held by the living child, so this attempt fails as well.
  EXPECT_FALSE(mdlFMO::LastRefreshSucceeded());

  // A holder that dies lets go of the mutex.
  holder.kill();
  mdlFMO::OnMinuteChanged(8);
  EXPECT_TRUE(mdlFMO::PerformRequestedRefresh());
  EXPECT_TRUE(mdlFMO::LastRefreshSucceeded());
  EXPECT_EQ(block().text, pl(1) + own(2, QStringLiteral("さくら"), QStringLiteral("うにゅう")) + kSspOther);
  // After a success the request stops at minute 9.
  mdlFMO::OnMinuteChanged(9);
  EXPECT_FALSE(mdlFMO::RefreshRequested());
  EXPECT_FALSE(heldForOthers(mutexPath(QStringLiteral("SakuraFMO"))));
}

TEST_F(FmoPublisher, MutexesAreReentrantByNameAndAtMostFive) {
  const QStringList names{"A", "B", "C", "D", "E"};
  // The lock for a name is the file for that name plus "FMO", as the probes below show.
  for (const QString& n : names) ASSERT_TRUE(mdlFMO::LockFMO(n));
  // Taking C again succeeds without a second slot, so the list stays five long.
  EXPECT_TRUE(mdlFMO::LockFMO("C"));
  EXPECT_EQ(mdlFMO::HeldMutexNames(), names);
  EXPECT_TRUE(heldForOthers(mutexPath("CFMO")));
  // A sixth name is refused and its lock file is left free.
  EXPECT_FALSE(mdlFMO::LockFMO("F"));
  EXPECT_FALSE(heldForOthers(mutexPath("FFMO")));

  // One release lets go, however often the name was taken.
  mdlFMO::UnlockFMO("C");
  EXPECT_FALSE(heldForOthers(mutexPath("CFMO")));
  EXPECT_TRUE(mdlFMO::LockFMO("F"));
  // An empty name releases every lock still held.
  mdlFMO::UnlockFMO(QString());
  EXPECT_TRUE(mdlFMO::HeldMutexNames().isEmpty());
  for (const char* n : {"AFMO", "EFMO", "FFMO"}) EXPECT_FALSE(heldForOthers(mutexPath(n))) << n;
}

TEST_F(FmoPublisher, ExitWithdrawsOwnEntriesAndLetsGo) {
  struct Case {
    const char* what;
    QString foreign;
    bool otherHolder;
    bool remains;
  };
  // The block stays when foreign entries remain or when another holder has it open; alone, it goes
  // with Pelorin.
  const Case cases[] = {
      {"other entries", kSspOther, false, true},
      {"alone", QString(), false, false},
      {"alone, block held elsewhere", QString(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    settings([](auto& s) {
      s.UseOtherFMO = true;
      // Publishing into Sakura itself while the keeper is also on.
      s.OtherFMOName = QStringLiteral("Sakura");
      s.KeepNomalFMO = true;
    });
    putBlock(c.foreign);
    // Opened only in the third row; otherwise it stays closed and close() at the end of the row
    // has nothing to do.
    platform::FmoBlock other;
    if (c.otherHolder) other = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
    mdlFMO::HoldSakuraMutex(true);
    ASSERT_TRUE(mdlFMO::RefreshFMO());
    ASSERT_TRUE(mdlFMO::KeeperOn());
    // HoldSakuraMutex makes the "sakura" lock file held for other processes until shutdown.
    ASSERT_TRUE(heldForOthers(mutexPath("sakura")));

    mdlFMO::ShutdownFMO();
    const BlockBytes b = block();
    EXPECT_EQ(b.exists, c.remains);
    if (b.exists) {
      EXPECT_EQ(b.text, c.foreign);
      EXPECT_TRUE(b.nulPadded);
    }
    EXPECT_FALSE(mdlFMO::KeeperOn());
    EXPECT_FALSE(heldForOthers(mutexPath("sakura")));
    EXPECT_FALSE(heldForOthers(mutexPath("SakuraFMO")));
    EXPECT_TRUE(mdlFMO::OpenBlockNames().isEmpty());
    EXPECT_TRUE(mdlFMO::HeldMutexNames().isEmpty());
    other.close();
  }
}

TEST_F(FmoPublisher, QuickPublishAnnouncesTheBuiltInGhostAlone) {
  addGhost(QStringLiteral("霧島キリ"), QStringLiteral("ぽこ"));
  // Under the default settings QuickPublish does nothing and makes no block.
  EXPECT_FALSE(mdlFMO::QuickPublish());
  EXPECT_FALSE(block().exists);

  putBlock(kSspSakura);
  settings([](auto& s) {
    s.UseQuickBoot = true;
    s.UseOtherFMO = true;
    // An invalid other name, so the quick entry falls back to Sakura.
    s.OtherFMOName = QStringLiteral("Saku ra");
    s.KeepNomalFMO = true;
  });
  ASSERT_TRUE(mdlFMO::QuickPublish());
  // Only the built-in ghost, without 霧島キリ and without the keeper, ahead of the foreign entry.
  EXPECT_EQ(block().text, pl(1) + kSspSakura);
  EXPECT_FALSE(mdlFMO::KeeperOn());

  // The full publishing that follows replaces it in the same block.
  settings([](auto& s) { s.KeepNomalFMO = false; });
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  // No default さくら entry here: the foreign block already announces さくら with うにゅう.
  EXPECT_EQ(block().text, pl(1) + own(2, QStringLiteral("霧島キリ"), QStringLiteral("ぽこ")) + kSspSakura);
}

TEST_F(FmoPublisher, WriteLaysOutTheBlock) {
  struct Case {
    const char* what;
    QString text;
    QByteArray textBytes;  // what stands after the size field, before the NUL padding
  };
  // 65532 = 65536 minus the four-byte size field, exactly the room for text.
  const QString fill = QString(65532, 'a');
  // A full block has no NUL after its text, and text past 65532 bytes is cut: "bbbb\r\n" is
  // dropped in the last row.
  const Case cases[] = {
      {"short", QStringLiteral("x.hwnd\x01" "1\r\n"), QByteArray("x.hwnd\x01" "1\r\n")},
      {"code page 932", QStringLiteral("う\r\n"), QByteArray("\x82\xa4\r\n")},
      {"exactly full", fill, fill.toLatin1()},
      {"cut without NUL", fill + "bbbb\r\n", fill.toLatin1()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mdlFMO::WriteFMO(c.text, QStringLiteral("Test")));
    const BlockBytes b = block(QStringLiteral("Test"));
    ASSERT_EQ(b.raw.size(), 65536);
    EXPECT_EQ(b.sizeField, 65536u);
    EXPECT_EQ(b.raw.mid(4, c.textBytes.size()), c.textBytes);
    // For the full rows this count is 0; for "short" it is 65532 minus the 10 text bytes.
    EXPECT_EQ(b.raw.mid(4 + c.textBytes.size()).count('\0'), 65532 - c.textBytes.size());
  }
  EXPECT_EQ(mdlFMO::OpenBlockNames(), QStringList{"Test"});
  // Writing empty text closes the block and deletes its file.
  ASSERT_TRUE(mdlFMO::WriteFMO(QString(), QStringLiteral("Test")));
  EXPECT_TRUE(mdlFMO::OpenBlockNames().isEmpty());
  EXPECT_FALSE(block(QStringLiteral("Test")).exists);
}

TEST_F(FmoPublisher, ReadKeepsWholeLinesUpToTheFirstNul) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  };
  // Without a NUL, a trailing piece with no line end is dropped; in the stale row the text stops
  // at the NUL and keeps "b" without a line end.
  const Case cases[] = {
      {"whole lines", QByteArray("a\r\nb\r\n"), "a\r\nb\r\n"},
      {"partial last line", QByteArray("a\r\nb"), "a\r\n"},
      {"no line end", QByteArray("abc"), ""},
      {"stale text after the NUL", QByteArray("a\r\nb\0c\r\n", 8), "a\r\nb"},
      {"code page 932", QByteArray("\x82\xb3\x82\xad\x82\xe7\r\n"), QStringLiteral("さくら\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
    ASSERT_TRUE(b.isOpen());
    ASSERT_TRUE(b.write(0, fmoText::encodeBytes(c.bytes)));
    const mdlFMO::ReadResult r = mdlFMO::ReadFMO(QStringLiteral("Sakura"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST_F(FmoPublisher, RemovesOwnEntriesAndWhatStandsBetweenThem) {
  const QString a = entry("SSP-A", "1", "a", "b");
  struct Case {
    const char* what;
    QString in, out;
  };
  // Text of nine characters or fewer comes back empty; everything from the first own entry to the
  // last goes, the "a" between them too; keeper entries stay.
  const Case cases[] = {
      {"nine characters or fewer", "abcdefghi", ""},
      {"nothing of ours", a, a},
      {"ours first", pl(1) + pl(2) + a, a},
      {"ours amid others", a + pl(1) + a + pl(2) + a, a + a},
      {"last line without a line end", a + pl(1).chopped(2), a},
      {"the keeper is not ours to remove here", pl(1) + keeper("00001", "1"), keeper("00001", "1")},
  };
  for (const Case& c : cases) EXPECT_EQ(mdlFMO::RemoveOwnEntries(c.in), c.out) << c.what;
}

TEST_F(FmoPublisher, FailureBoxes) {
  const QString tooMany = QStringLiteral("保持できるFMOの数が超えました。\r\nPelorinを起動してください。");
  const QString cannotCreate = QStringLiteral("FMOが作成できませんでした。\r\nPelorinを再起動するかゴーストリロードを行って下さい。");

  // Five blocks is the limit, and reopening C takes no new slot.
  for (const char* n : {"A", "B", "C", "D", "E"}) ASSERT_TRUE(mdlFMO::OpenFMOBlock(n));
  EXPECT_TRUE(mdlFMO::OpenFMOBlock("C"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(mdlFMO::ReadFMO("F").ok);
  EXPECT_FALSE(mdlFMO::WriteFMO("x\r\n", "F"));
  // One box each for the failed read and the failed write of F.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], std::make_pair(tooMany, QStringLiteral("Pelorin")));
  // The refused block never gets a file.
  EXPECT_FALSE(QFileInfo::exists(blockFile("F")));
  mdlFMO::ReleaseFMOBlock(QString());
  boxes.clear();

  // Something that is no block stands where the block would be made.
  ASSERT_TRUE(mdlFMO::OpenFMOBlock("Probe"));
  // A directory where the block file goes makes creating the block fail.
  ASSERT_TRUE(QDir().mkpath(blockFile("Sakura")));
  EXPECT_FALSE(mdlFMO::RefreshFMO());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(cannotCreate, QStringLiteral("Pelorin")));
  // The failed refresh keeps no mutex held.
  EXPECT_TRUE(mdlFMO::HeldMutexNames().isEmpty());
  boxes.clear();
}

TEST_F(FmoPublisher, AnUnusableLockFileIsReportedOnce) {
  const QString cannotCreate = QStringLiteral("FMOが作成できませんでした。\r\nPelorinを再起動するかゴーストリロードを行って下さい。");
  // Made first, so that the folder exists; then something that is no lock file takes the name.
  ASSERT_TRUE(mdlFMO::RefreshFMO());
  const QString lockFile = mutexFile(QStringLiteral("SakuraFMO"));
  QFile::remove(lockFile);
  // A directory where the lock file goes makes every lock attempt fail.
  ASSERT_TRUE(QDir().mkpath(lockFile));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mdlFMO::RefreshFMO());
  EXPECT_FALSE(mdlFMO::RefreshFMO());
  // Both failures write to stderr, but only one box is shown.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(cannotCreate, QStringLiteral("Pelorin")));
  EXPECT_FALSE(err.empty());
  boxes.clear();
  // Once the lock works again a later failure is reported again.
  ASSERT_TRUE(QDir(lockFile).removeRecursively());
  // The lock works again; the next failure would show a box again.
  EXPECT_TRUE(mdlFMO::RefreshFMO());
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
