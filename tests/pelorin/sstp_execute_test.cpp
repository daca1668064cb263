/*
 * Exercises the EXECUTE side of the SSTP handler. Each request is built from header lines with the
 * shared request helper and passed to DoExecuteRequest, and the whole reply text is compared. The
 * fixture supplies the clock, queue and sample ghost table used here. The Quiet lock set by
 * EXECUTE Quiet/Restore is also ended by a later DoScriptRequest, so those tests interleave both
 * kinds of request. Server status is checked both through GetServerStatus directly and through the
 * GetServerStatus command.
 */
#include "sstp_test_support.h"

#include <QCoreApplication>

#include "platform/suite_folder.h"

using namespace mdlSSTP;
using sstp_testing::request;

namespace {

// Every call carries a fixed Sender and Charset, and hwnd defaults to 100, so only the Quiet
// tests, which need distinct lock holders, pass their own window.
QString execute(const QString& command, int hwnd = 100) {
  return DoExecuteRequest(request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Sender: tester"), QStringLiteral("Command: ") + command,
                                   QStringLiteral("HWnd: ") + QString::number(hwnd), QStringLiteral("Charset: Shift_JIS")}));
}

// Expected replies are built with the same joiner as requests; lines({kOK}) and "SSTP/1.4 200
// OK\r\n" both stand for the Quiet reply, so each line ends in CR LF.
QString lines(std::initializer_list<QString> ls) { return request(ls); }

// Replies say SSTP/1.4 even though every request here is sent as EXECUTE SSTP/1.3.
const QString kOK = QStringLiteral("SSTP/1.4 200 OK");

class SstpExecute : public sstp_testing::SstpFixture {};

}  // namespace

TEST_F(SstpExecute, Names) {
  // Before loadSampleGhosts only the built-in ghost exists, yet GetNames already lists its name
  // twice.
  EXPECT_EQ(execute(QStringLiteral("GetName")), lines({kOK, QStringLiteral("ＰＬたん")}));
  EXPECT_EQ(execute(QStringLiteral("GetNames")), lines({kOK, QStringLiteral("ＰＬたん"), QStringLiteral("ＰＬたん")}));
  loadSampleGhosts();
  // Every enabled entry from index 1, the built-in ghost included; the disabled one is left out.
  EXPECT_EQ(execute(QStringLiteral("GetNames")),
            lines({kOK, QStringLiteral("ＰＬたん"), QStringLiteral("ＰＬたん"), QStringLiteral("霧島キリ"), QStringLiteral("もち子")}));
}

TEST_F(SstpExecute, UnknownCommandsAreNotImplemented) {
  const QString notImplemented = QStringLiteral("SSTP/1.4 501 Not Implemented\r\n");
  // Command names must match exactly: case changes, suffixes, inner spaces, the empty name and
  // lowercase "quiet" all get 501, as does a command the handler does not know.
  for (const char* command : {"getname", "GETNAME", "GetName2", "Get Name", "", "quiet", "SetCookie"})
    EXPECT_EQ(execute(QString::fromLatin1(command)), notImplemented) << command;
  // A request with no Command header at all is answered the same way.
  EXPECT_EQ(DoExecuteRequest(QStringLiteral("EXECUTE SSTP/1.3\r\nHWnd: 5\r\n")), notImplemented);
  // "Command:" is read from the request as received: as its last line without a line end it is not found.
  EXPECT_EQ(DoExecuteRequest(QStringLiteral("EXECUTE SSTP/1.3\r\nHWnd: 5\r\nCommand: GetName")), notImplemented);
}

TEST_F(SstpExecute, QuietAndRestore) {
  const QString ok = QStringLiteral("SSTP/1.4 200 OK\r\n");
  const QString conflict = QStringLiteral("SSTP/1.4 409 Conflict\r\n");
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 1), ok);
  // The lock records the tick at which it was taken, here the fixture clock's current value.
  EXPECT_EQ(QuietSince(), clock.tick);
  // While window 1 holds the lock, a Quiet from window 2 is refused with 409.
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 2), conflict);
  // The holder renews its lock.
  clock.advance(10000);
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 1), ok);
  EXPECT_EQ(QuietSince(), clock.tick);
  // Another window stays shut out for as long as a lock is recorded, even past its time.
  clock.advance(60000);
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 2), conflict);
  // Restore is accepted from window 2 although it is not the holder, and it clears both the start
  // tick and the holder.
  EXPECT_EQ(execute(QStringLiteral("Restore"), 2), ok);
  EXPECT_EQ(QuietSince(), 0u);
  EXPECT_EQ(QuietHolder(), 0);
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 2), ok);
  EXPECT_EQ(QuietHolder(), 2);
  // The first script request after the lock has run out ends it.
  clock.advance(16001);
  // The script request comes from window 1, not the holder 2; accepting it ends the expired lock,
  // which lets window 1 take it afresh.
  EXPECT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), QStringLiteral("HWnd: 1")})), ok);
  EXPECT_EQ(execute(QStringLiteral("Quiet"), 1), ok);
  EXPECT_EQ(QuietHolder(), 1);
}

TEST_F(SstpExecute, QueueFigures) {
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), lines({kOK, QStringLiteral("0"), QStringLiteral("0")}));
  DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\hあいう"), QStringLiteral("HWnd: 1")}));
  DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: abc\\e"), QStringLiteral("HWnd: 1")}));
  queue.PushOwnTalk(QStringLiteral("not counted"));
  // Worked figures: "\hあいう" gains "\e" and counts 2+6+2 = 10 bytes, "abc\e" counts 5, total 15
  // over 2 items; own talk goes to the time-critical slot, not the ring, so it adds nothing.
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), lines({kOK, QStringLiteral("2"), QStringLiteral("15")}));
}

TEST_F(SstpExecute, Version) {
  // The version text is "Ver. R" followed by the three build numbers; GetVersion prefixes it with
  // "PELORIN ".
  const QString version = QStringLiteral("Ver. R%1.%2.%3").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR).arg(PELORIN_VERSION_REVISION);
  EXPECT_EQ(VersionText(), version);
  EXPECT_EQ(execute(QStringLiteral("GetVersion")), lines({kOK, QStringLiteral("PELORIN ") + version}));
}

TEST_F(SstpExecute, ServedWhileRefusing) {
  // Refusing blocks script requests with 409 but leaves EXECUTE commands, Quiet included, served.
  SetRefuseSstp(true);
  EXPECT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), QStringLiteral("HWnd: 1")})),
            QStringLiteral("SSTP/1.4 409 Conflict\r\n"));
  EXPECT_EQ(execute(QStringLiteral("GetName")), lines({kOK, QStringLiteral("ＰＬたん")}));
  EXPECT_EQ(execute(QStringLiteral("Quiet")), lines({kOK}));
}

TEST_F(SstpExecute, ServerStatus) {
  // Left set afterwards: a folder of the build, never the user's own.
  const QString suite = testing_support::outputPath(QStringLiteral("sstp-suite/"));
  platform::setSuiteFolder(suite);
  mdlSettings::SettingsRecord s = mdlSettings::SettingsDefaults();
  s.Username = QStringLiteral("まさき");
  mdlSettings::ApplySettings(s);
  // The main ghost set here is what X-PL-PrimaryGhost reports; DefaultGhost stays the built-in
  // pair.
  mdlSettings::SetMainGhost(QStringLiteral("霧島キリ,ぽこ"));
  // kRun is reported as "3,RUN  ", padded to five characters like every state name.
  mdlPlayState::SetPlayState(mdlPlayState::kRun);
  mdlPlayState::SetMsgSpeedIndex(2);
  mdlPlayState::SetQuietMode(true);
  // "あ" is 2 bytes plus the appended "\e" of 2, giving SSTPQueueLeftLength 4 for one item.
  DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: あ"), QStringLiteral("HWnd: 1")}));

  const QString exe = QCoreApplication::applicationFilePath();
  EXPECT_FALSE(exe.contains(QLatin1String("//")));
  // Fifteen fields in fixed order, joined by CR LF with no trailing line end; the boolean fields
  // carry both a digit and TRUE/FALSE.
  const QString expected = QStringList{
      QStringLiteral("SSTP/1.4 200 OK"),
      QStringLiteral("Charset: Shift_JIS"),
      QStringLiteral("DefaultGhost: ＰＬたん,うにゅうモドキ"),
      QStringLiteral("ExePath: ") + exe,
      QStringLiteral("Quiet: 1,TRUE"),
      QStringLiteral("SSTPQueueLeftItem: 1"),
      QStringLiteral("SSTPQueueLeftLength: 4"),
      QStringLiteral("TimeCritical: 0,FALSE"),
      QStringLiteral("UserName: まさき"),
      QStringLiteral("X-PL-OverBoost: 0,FALSE"),
      QStringLiteral("X-PL-PLGSettingFile: ") + platform::suiteFolder() + QStringLiteral("ghost.txt"),
      QStringLiteral("X-PL-TalkSpeed: 2,ふつう"),
      QStringLiteral("X-PL-WindowStatus: 3,RUN  "),
      QStringLiteral("X-PL-PrimaryGhost: 霧島キリ,ぽこ"),
      QStringLiteral("X-PL-MainFmoName: Sakura"),
  }.join(QStringLiteral("\r\n"));
  EXPECT_EQ(GetServerStatus(), expected);
  // Through EXECUTE the same text gains one final CR LF.
  EXPECT_EQ(execute(QStringLiteral("GetServerStatus")), expected + QStringLiteral("\r\n"));

  testing_support::TempHome elsewhere;
  // A setting file path, once given, replaces the default of suite folder plus ghost.txt.
  s.GhostSettingFile = elsewhere.write(QStringLiteral("ghost.txt"), QStringLiteral("/EOF\n"));
  s.UseOtherFMO = true;
  s.OtherFMOName = QStringLiteral("SakuraPL");
  mdlSettings::ApplySettings(s);
  // An empty main ghost keeps its line with an empty value, so the status still has 15 lines.
  mdlSettings::SetMainGhost(QString());
  mdlPlayState::SetQuietMode(false);
  mdlPlayState::SetTimeCritical(true);
  mdlPlayState::SetBoostThisScript(true);
  const QStringList status = GetServerStatus().split(QStringLiteral("\r\n"));
  // The count is asserted first so the indexed reads below cannot run past the list.
  ASSERT_EQ(status.size(), 15);
  EXPECT_EQ(status[4], QStringLiteral("Quiet: 0,FALSE"));
  EXPECT_EQ(status[7], QStringLiteral("TimeCritical: 1,TRUE"));
  EXPECT_EQ(status[9], QStringLiteral("X-PL-OverBoost: 1,TRUE"));
  EXPECT_EQ(status[10], QStringLiteral("X-PL-PLGSettingFile: ") + elsewhere.file(QStringLiteral("ghost.txt")));
  EXPECT_EQ(status[13], QStringLiteral("X-PL-PrimaryGhost: "));
  EXPECT_EQ(status[14], QStringLiteral("X-PL-MainFmoName: SakuraPL"));
}

TEST_F(SstpExecute, SpeedAndStateNames) {
  const char16_t* speeds[] = {u"0,またり", u"1,おそい", u"2,ふつう", u"3,はやい", u"4,ほんき", u"5,まっは"};
  const char* states[] = {"0,START", "1,READY", "2,OPEN ", "3,RUN  ", "4,WAIT ", "5,CLOSE"};
  // One index drives both tables because speed and play state both run from 0 to 5.
  for (int16_t n = 0; n <= 5; ++n) {
    mdlPlayState::SetMsgSpeedIndex(n);
    mdlPlayState::SetPlayState(n);
    const QStringList status = GetServerStatus().split(QStringLiteral("\r\n"));
    ASSERT_EQ(status.size(), 15);
    EXPECT_EQ(status[11], QStringLiteral("X-PL-TalkSpeed: ") + QString::fromUtf16(speeds[n]));
    EXPECT_EQ(status[12], QStringLiteral("X-PL-WindowStatus: ") + QString::fromLatin1(states[n]));
  }
  // Indexes outside 0..5 yield an empty string rather than a name.
  EXPECT_EQ(mdlPlayState::MsgSpeedName(6), QString());
  EXPECT_EQ(mdlPlayState::PlayStateName(-1), QString());
}
