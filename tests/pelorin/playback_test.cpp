// The playback engine driven tick by tick on a clock that moves only when told: pace, waits,
// the state machine, the tag interpreter and the start of a script.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pelorin/playback/balloon.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "shared/fonts.h"
#include "shared/mdl_func.h"
#include "shared/picture_box.h"
#include "playback_test_support.h"

namespace {

// A window that records what the playback asks of it and what it reports.
class FakeWindow : public mdlPlayback::PlaybackWindow {
 public:
  // ShowView stores the inverse of its argument, so ViewHidden answers the engine with the last
  // show or hide it asked for; tests also set hidden directly to stage a view that is already
  // visible.
  bool ViewHidden() const override { return hidden; }
  void ShowView(bool shown) override { hidden = !shown; }
  void Flash() override { ++flashes; }
  bool HideAfterScript() const override { return hideAfter; }
  // The argument is ignored; only the number of hide requests is kept.
  void HideWindow(bool) override { ++hides; }
  bool ActiveDesignOn() const override { return active; }
  // active holds only the latest switch, which is what ActiveDesignOn reports back to the engine;
  // designSwitches keeps every switch in call order.
  void SwitchActiveDesign(bool on) override {
    active = on;
    designSwitches.push_back(on);
  }

  // Each engine signal is wired to a lambda that overwrites or appends to one field below, so a
  // test reads the latest report straight from the window. The lambdas capture this, so the window
  // must outlive the engine's emissions; the fixture guarantees this by declaring the window
  // before the engine.
  void listenTo(mdlPlayback::PlaybackEngine& engine) {
    using E = mdlPlayback::PlaybackEngine;
    QObject::connect(&engine, &E::headerChanged, [this](const QString& caption, const QString& tip) {
      // The caption is always replaced, but a null tip keeps the previous tooltip, so a header
      // change without a tip does not wipe it.
      header = caption;
      if (!tip.isNull()) tooltip = tip;
    });
    QObject::connect(&engine, &E::footerChanged, [this](const QString& t) { footer = t; });
    QObject::connect(&engine, &E::queueCountChanged, [this](int n) { quietCount = n; });
    QObject::connect(&engine, &E::boostChanged, [this](bool on) { boostFrames.push_back(on); });
    QObject::connect(&engine, &E::quitRequested, [this] { ++shutdowns; });
    // Besides counting, this turns the global quiet mode on, so that the engine afterwards sees
    // the same quiet state it would with a real window.
    QObject::connect(&engine, &E::quietRequested, [this] {
      ++quietSwitches;
      mdlPlayState::SetQuietMode(true);
    });
    QObject::connect(&engine, &E::urlSeen, [this](const QString& u) { urls.push_back(u); });
    QObject::connect(&engine, &E::readNextTaken, [this] { ++readNextTaken; });
    QObject::connect(&engine, &E::menuRequested, [this] { ++menus; });
  }

  // The view starts hidden; the first test relies on the engine showing it about 50 ms after a
  // script starts.
  bool hidden = true;
  bool hideAfter = false;
  bool active = false;
  QString header, tooltip, footer;
  // -1 tells "no count was ever reported" apart from a reported zero.
  int quietCount = -1;
  std::vector<bool> boostFrames, designSwitches;
  std::vector<QString> urls;
  int flashes = 0, shutdowns = 0, quietSwitches = 0, hides = 0, menus = 0, readNextTaken = 0;
};

// Two sides are built, each with a balloon and a surface picture box attached to the global
// balloon and surface modules. The pace is set to 2,2 and the state to READY before each test, so
// every test starts from an idle engine at normal speed.
class Playback : public playback_testing::PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    registerFontSubstitutions();
    window.listenTo(playback);
    // Side 0 gets a 36 by 8 grid and a 50 by 66 surface; side 1 gets a 36 by 7 grid and a 50 by 50
    // surface. The break and end-mark tests compute pixel positions from these grids.
    for (int side = 0; side < 2; ++side) {
      balloon[side].resize(230, 60);
      balloon[side].setBorder(true);
      surface[side].resize(50, side == 0 ? 66 : 50);
      mdlBalloon::Attach(side, &balloon[side]);
      mdlBalloon::SetGrid(side, 36, side == 0 ? 8 : 7);
      mdlSurface::Attach(side, &surface[side]);
    }
    mdlBalloon::SetFrameMargin(4);
    mdlBalloon::SetFont(mdlFont::FontRecord());
    mdlSurface::InitSurfaceCache(1);
    // Speed 2 is the normal pace that the 50 ms timing tests assume; tests that need another pace
    // call ApplyPace again.
    playback.ApplyPace(2, 2);
    // The state is set to READY because runUntil waits for RUN, which the engine reaches from
    // READY once a script is queued.
    mdlPlayState::SetPlayState(mdlPlayState::kReady);
  }
  // The global balloon and surface modules hold pointers to the PictureBox members, so they are
  // reset before the fixture and its members are torn down.
  void TearDown() override {
    mdlBalloon::ResetBalloons();
    mdlSurface::ResetSurfaces();
    PlaybackFixture::TearDown();
  }


  // The script goes through the same local send path that real requests use, so it lands in the
  // shared queue that run and runUntil drain.
  void enqueue(const QString& script, const QString& sender = QStringLiteral("tester")) {
    mdlSSTP::SendLocalScript(script, sender, QString());
  }
  // Applies every token of a script as the pacing loop does, but without the clock.
  QString applyAll(const QString& script) {
    // Each token's output is concatenated in script order; ApplyToken also changes the engine,
    // balloon and surface state as it goes.
    QString out;
    int32_t pos = 0;
    for (;;) {
      const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(script, pos);
      // The loop stops only on an \e token read after pos has passed the end of the script. An \e
      // inside the script is applied like any other tag.
      if (t.tag == QLatin1String("\\e") && pos > script.size()) break;
      out += playback.ApplyToken(t.tag, t.argument).output;
    }
    return out;
  }

  // This gives PlaybackFixture's run and runUntil this engine to drive.
  mdlPlayback::PlaybackEngine& engine() override { return playback; }
  mdlPlayback::PlaybackRecord& State() { return playback.State(); }
  // The engine as a new run finds it.
  void restartPlayback() {
    // Only the engine record and the play state are reset; the queue is not, so tests that need an
    // empty queue also call ResetSstpState.
    playback.State() = mdlPlayback::PlaybackRecord();
    mdlPlayState::ResetPlayState();
  }

  // The window is declared before playback, so it is built first and destroyed last, and the
  // engine can hold its address for its whole lifetime.
  FakeWindow window;
  mdlPlayback::PlaybackEngine playback{&window};
  // Both arrays are indexed by side: 0 and 1, matching the side argument of Attach.
  PictureBox balloon[2];
  PictureBox surface[2];
};

TEST_F(Playback, TwentyFullWidthCharactersAtNormalSpeedTakeFiftyMsEach) {
  enqueue(QStringLiteral(u"あいうえおかきくけこさしすせそたちつてと"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  // Timing is measured from the moment RUN is reached, not from enqueue.
  const uint32_t start = clock.tick;
  // The view shows first, 50 ms before the first character.
  run(50);
  EXPECT_FALSE(window.hidden);
  // The column counts grid cells, and a full-width character takes two. Column 2 at 60 ms
  // therefore means exactly one character has been drawn.
  EXPECT_EQ(mdlBalloon::State(0).column, 0);
  run(10);
  EXPECT_EQ(mdlBalloon::State(0).column, 2);
  // Then one full-width character every 50 ms.
  run(450);
  // At 510 ms the first character (at 50 ms) plus nine more at 50 ms each gives ten characters,
  // which is 20 columns.
  EXPECT_EQ(mdlBalloon::State(0).column, 20);
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  const uint32_t took = clock.tick - start;
  // Twenty characters at 50 ms each need at least 1000 ms. The upper bound allows the 50 ms before
  // the first character plus 10 ms of timer granularity.
  EXPECT_GE(took, 20u * 50u);
  EXPECT_LE(took, 20u * 50u + 60u);
}

TEST_F(Playback, FastForwardSpeedShowsTextAtOnce) {
  // Pace 5 is expected to set FastForward, so the whole script reaches WAIT within 60 ms.
  playback.ApplyPace(5, 2);
  enqueue(QStringLiteral(u"あいうえおかきくけこ"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  EXPECT_TRUE(State().FastForward);
  run(60);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kWait);
}

// Each case sets pace, boost and fast forward, then applies one \w. At normal pace \w9 waits 450
// ms, nine 50 ms units. Fast forward at pace 2 halves that to 225 ms and boost halves it again,
// giving 112. With boost only, \w3 gives 150 halved to 75.
TEST_F(Playback, WaitsFollowSpeedBoostAndFastForward) {
  struct Case {
    int speed;
    bool boost;
    bool fastForward;
    const char16_t* arg;
    uint32_t wait;
  } cases[] = {
      {2, false, false, u"9", 450},
      {5, false, true, u"9", 180},
      {2, true, true, u"9", 112},  // 450 → 225 → 112.5, which goes to the even neighbour
      {2, true, false, u"3", 75},
      {0, false, false, u"1", 60},
  };
  for (const Case& c : cases) {
    playback.ApplyPace(c.speed, 2);
    mdlPlayState::SetBoostThisScript(c.boost);
    State().FastForward = c.fastForward;
    // NextDue starts at 1000 so that the wait appears as the difference. TickBudget starts at 4 so
    // the test can show that a wait spends whatever budget the tick had left.
    State().NextDue = 1000;
    State().TickBudget = 4;
    const mdlPlayback::TokenResult r = playback.ApplyToken(QStringLiteral("\\w"), QString::fromUtf16(c.arg));
    EXPECT_TRUE(r.endsTick);
    EXPECT_EQ(State().NextDue, 1000 + c.wait) << c.speed << " " << c.boost << " " << c.fastForward;
    EXPECT_EQ(State().TickBudget, 0);
  }
}

// \w with 0 or no number, and \_w with no number, add nothing and let the tick go on. \_w100000
// ends the tick but adds no time, while \_w1234 adds exactly 1234 ms, with no 50 ms units.
TEST_F(Playback, EmptyAndZeroWaitsNeitherWaitNorEndTheTick) {
  struct Case {
    const char* tag;
    const char* arg;
    bool ends;
    uint32_t wait;
  } cases[] = {
      {"\\w", "0", false, 0}, {"\\w", "", false, 0}, {"\\_w", "", false, 0},
      {"\\_w", "100000", true, 0}, {"\\_w", "1234", true, 1234},
  };
  for (const Case& c : cases) {
    State().NextDue = 500;
    // NextDue is reset to 500 before every case, so each expected wait is measured on its own.
    const auto r = playback.ApplyToken(QString::fromLatin1(c.tag), QString::fromLatin1(c.arg));
    EXPECT_EQ(r.endsTick, c.ends) << c.tag << c.arg;
    EXPECT_EQ(State().NextDue, 500 + c.wait) << c.tag << c.arg;
  }
}

// The 400 ms limit only fits one character and its show delay, so the trailing tag must add no
// measurable wait.
TEST_F(Playback, WaitAtTheEndOfAScriptIsNoWait) {
  // «\w» as the very last characters reads as a wait without a number.
  enqueue(QStringLiteral(u"あ\\w"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  ASSERT_TRUE(runUntil(mdlPlayState::kWait, 400));
}

TEST_F(Playback, SurfaceTagsFollowTheSideRule) {
  struct Case {
    const char16_t* script;
    int sakura;
    int unyu;
  } cases[] = {
      {u"\\u\\s0", 0, 10},
      {u"\\u\\s[0]", 0, 0},
      {u"\\s3\\u\\s1", 3, 11},
      {u"\\_s\\s[5]", 5, 5},
      {u"\\p[1]\\s[4]", 0, 4},
      {u"\\p[2]\\s[4]", 4, 10},
      {u"\\s[12345]", -1, 10},
  };
  for (const Case& c : cases) {
    mdlSurface::State().Surface[0] = 0;
    mdlSurface::State().Surface[1] = 10;
    State().Scope = 0;
    State().SyncMode = false;
    applyAll(QString::fromUtf16(c.script));
    EXPECT_EQ(mdlSurface::State().Surface[0], c.sakura) << QString::fromUtf16(c.script).toStdString();
    EXPECT_EQ(mdlSurface::State().Surface[1], c.unyu) << QString::fromUtf16(c.script).toStdString();
  }
}

TEST_F(Playback, SyncModeWritesToBothBalloons) {
  enqueue(QStringLiteral(u"\\_sあい\\_s\\uう"));
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  EXPECT_EQ(mdlBalloon::State(0).column, 4);
  EXPECT_EQ(mdlBalloon::State(1).column, 6);
}

// These are the expected visible outputs. \q and \URL show their label in brackets, with \URL
// trimmed. \k shows nothing. Escapes yield the literal character. \n[half] becomes \n2, and \x,
// \b[-1] and \b[2] each become \c.
TEST_F(Playback, TagOutputs) {
  struct Case {
    const char16_t* script;
    const char16_t* output;
  } cases[] = {
      {u"\\q[はい,yes]", u"[はい]"},
      {u"\\q[いいえ]", u"[いいえ]"},
      {u"\\URL[ http://a.example/ ]", u"[http://a.example/]"},
      {u"\\k[abc]x", u"x"},
      {u"\\%\\\\\\[", u"%\\["},
      {u"\\n\\n[half]\\c\\x\\b[-1]\\b[2]", u"\\n\\n2\\c\\c\\c"},
      {u"\\m[ ]", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(applyAll(QString::fromUtf16(c.script)), QString::fromUtf16(c.output));
  // The window accumulates urls across all cases. \q[label,url] reports the url, a one-part \q
  // reports its label, and \URL reports the trimmed address.
  EXPECT_EQ(window.urls, (std::vector<QString>{QStringLiteral("yes"), QStringLiteral(u"いいえ"), QStringLiteral("http://a.example/")}));
}

TEST_F(Playback, MessageToAWindowThatIsGoneShowsFailure) {
  // A window handle for which no window exists makes \m put its failure text into the output.
  State().ClientHWnd = 987654;
  EXPECT_EQ(applyAll(QStringLiteral("\\m[1024,0,0]")), QStringLiteral(u"\\m[失敗]"));
}

TEST_F(Playback, ColourAndUnderlineTogglesReturnToTheirStart) {
  // The side colour is captured before any toggle, so every later check can compare against the
  // starting colour.
  const QColor side = window.SideTextColor(0);
  applyAll(QStringLiteral("\\C"));
  EXPECT_EQ(mdlBalloon::State(0).TextColor, window.HighlightColor());
  applyAll(QStringLiteral("\\C"));
  EXPECT_EQ(mdlBalloon::State(0).TextColor, side);
  applyAll(QStringLiteral("\\_a[id]"));
  EXPECT_TRUE(mdlBalloon::State(0).UnderlineFlag);
  EXPECT_EQ(mdlBalloon::State(0).TextColor, window.HighlightColor());
  // \_a without an argument ends both the underline and the highlight that \_a[id] turned on.
  applyAll(QStringLiteral("\\_a"));
  EXPECT_FALSE(mdlBalloon::State(0).UnderlineFlag);
  EXPECT_FALSE(mdlBalloon::State(0).ColorFlag);
  EXPECT_EQ(mdlBalloon::State(0).TextColor, side);
  applyAll(QStringLiteral("\\u\\B"));
  EXPECT_TRUE(mdlBalloon::State(1).FontBold);
  EXPECT_FALSE(mdlBalloon::State(0).FontBold);
}

// A second sender's script arrives 200 ms into a long script. Eighty milliseconds later,
// LastSender shows which script is playing. A first script that starts with \t must not be
// replaced.
TEST_F(Playback, NewerScriptReplacesTheRunningOneUnlessHeldBack) {
  struct Case {
    const char16_t* first;
    bool quiet;
    bool replaced;
  } cases[] = {
      {u"あいうえおかきくけこさしすせそ", false, true},
      {u"\\tあいうえおかきくけこさしすせそ", false, false},
  };
  for (const Case& c : cases) {
    restartPlayback();
    // Engine, queue and state are all reset so that each case starts with nothing queued or
    // running.
    mdlSSTP::ResetSstpState();
    mdlPlayState::SetPlayState(mdlPlayState::kReady);
    enqueue(QString::fromUtf16(c.first), QStringLiteral("a"));
    ASSERT_TRUE(runUntil(mdlPlayState::kRun));
    run(200);
    enqueue(QStringLiteral(u"次"), QStringLiteral("b"));
    run(80);
    EXPECT_EQ(State().LastSender == QLatin1String("b"), c.replaced) << QString::fromUtf16(c.first).toStdString();
  }
}

TEST_F(Playback, ReportsAreSignalsWhereTheScriptAsksForThem) {
  using E = mdlPlayback::PlaybackEngine;
  // Counts are keyed by name. The context object scopes the connections, so they are dropped when
  // it goes out of scope at the end of the test.
  std::map<std::string, int> fired;
  QObject context;
  auto count = [&](auto signal, const char* name) { QObject::connect(&playback, signal, &context, [&fired, name] { ++fired[name]; }); };
  count(&E::scriptStarting, "starting");
  count(&E::headerChanged, "header");
  count(&E::talkTimerChanged, "talk timer");
  count(&E::menuRequested, "menu");
  count(&E::quitRequested, "quit");
  count(&E::urlSeen, "url");
  // Each case checks only the names listed in want; fired[name] reads 0 for a signal that never
  // fired.
  struct Case {
    const char16_t* talk;  // the viewer's own talk, played to its end
    std::map<std::string, int> want;
  } cases[] = {
      {u"あ", {{"starting", 1}, {"header", 1}, {"talk timer", 2}, {"menu", 0}, {"quit", 0}, {"url", 0}}},
      {u"あ\\M", {{"starting", 1}, {"menu", 1}, {"talk timer", 2}}},
      {u"あ\\-い", {{"quit", 1}}},
      {u"\\e\\-\\-", {{"quit", 1}, {"starting", 0}, {"header", 0}}},
      {u"\\URL[http://a.example/]\\q[yes,no]", {{"url", 2}}},
      {u"あ\\Gい", {{"starting", 1}, {"header", 2}}},
  };
  for (const Case& c : cases) {
    restartPlayback();
    mdlSSTP::ResetSstpState();
    playback.ApplyPace(2, 2);
    mdlPlayState::SetPlayState(mdlPlayState::kReady);
    fired.clear();
    // The viewer's own talk is pushed directly and played for 3000 ms, long enough to finish every
    // case.
    queue.PushOwnTalk(QString::fromUtf16(c.talk));
    run(3000);
    for (const auto& [name, times] : c.want) EXPECT_EQ(fired[name], times) << name << " for " << QString::fromUtf16(c.talk).toStdString();
  }
}

// In quiet mode a queued script stays pending and the engine stays READY. RequestReadNext lets one
// script through: readNextTaken is emitted once and the request flag is cleared.
TEST_F(Playback, QuietModeHoldsTheQueueUntilTheUserAsks) {
  mdlPlayState::SetQuietMode(true);
  enqueue(QStringLiteral(u"あ"));
  run(400);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kReady);
  EXPECT_TRUE(queue.HasPendingScript());
  EXPECT_EQ(window.readNextTaken, 0);
  playback.RequestReadNext(true);
  ASSERT_TRUE(runUntil(mdlPlayState::kRun, 200));
  EXPECT_EQ(window.readNextTaken, 1);
  EXPECT_FALSE(State().ReadNextRequested);
  // Every script ends in CLOSE and back to READY.
  ASSERT_TRUE(runUntil(mdlPlayState::kClose));
  ASSERT_TRUE(runUntil(mdlPlayState::kReady, 100));
}

// 2000 ms of after-script wait at 50 ms per main tick takes 40 ticks. Every blink change must
// happen while more than 1000 ms are left, so the blinking stays in the first half.
TEST_F(Playback, AfterScriptWaitCountsFiftyPerMainTickAndBlinksOnlyEarly) {
  mdlPlayState::SetPlayState(mdlPlayState::kWait);
  State().AfterWaitLeft = 2000;
  int ticksInWait = 0;
  int blinkChanges = 0;
  int16_t lastBlink = State().BlinkCounter;
  while (mdlPlayState::PlayState() == mdlPlayState::kWait) {
    playback.MainTick();
    ++ticksInWait;
    if (State().BlinkCounter != lastBlink) {
      ++blinkChanges;
      lastBlink = State().BlinkCounter;
      EXPECT_GT(State().AfterWaitLeft, 1000);
    }
  }
  EXPECT_EQ(ticksInWait, 40);
  // All 19 blink changes fall in the early part of the wait.
  EXPECT_EQ(blinkChanges, 19);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kClose);
}

// A pending script ends the wait on the very next main tick and goes straight to OPEN.
TEST_F(Playback, PendingScriptCutsTheWaitShort) {
  mdlPlayState::SetPlayState(mdlPlayState::kWait);
  State().AfterWaitLeft = 2000;
  enqueue(QStringLiteral(u"あ"));
  playback.MainTick();
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kOpen);
}

TEST_F(Playback, DoubleClickBreaksTheScript) {
  // BreakAndQuiet makes the double click break the script and switch to quiet mode.
  settings([](auto& s) { s.BreakAndQuiet = true; });
  enqueue(QStringLiteral(u"あいうえおかきくけこさしすせそたちつてと"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  run(200);
  playback.BalloonDoubleClick();
  run(10);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kWait);
  // After the break the expected surfaces are sakura 6 and unyu unchanged at 10, with 500 ms of
  // after-wait and the current script cleared.
  EXPECT_EQ(mdlSurface::State().Surface[0], 6);
  EXPECT_EQ(mdlSurface::State().Surface[1], 10);
  EXPECT_EQ(State().AfterWaitLeft, 500);
  EXPECT_EQ(window.quietSwitches, 1);
  EXPECT_TRUE(State().CurrentScript.isEmpty());
  // The break text stands centred on the sakura balloon: 18 bytes from column 9 of 36.
  const QPoint at = mdlBalloon::CellOrigin(9, 3);
  bool drawn = false;
  const QImage& img = balloon[0].image();
  for (int y = at.y(); y < at.y() + 14 && !drawn; ++y)
    for (int x = at.x(); x < at.x() + 18 * 6 && !drawn; ++x) drawn = img.pixelColor(x, y) != balloon[0].backColor();
  EXPECT_TRUE(drawn);
  // The image is saved so the break text can be inspected by eye.
  balloon[0].savePng(testing_support::outputPath(QStringLiteral("playback-break.png")));
}

// A double click during the wait ends it at the next main tick, even with 3000 ms left.
TEST_F(Playback, DoubleClickDuringTheWaitEndsIt) {
  mdlPlayState::SetPlayState(mdlPlayState::kWait);
  State().AfterWaitLeft = 3000;
  playback.BalloonDoubleClick();
  playback.MainTick();
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kClose);
}

// Each case queues scripts one by one and checks that boost stays off until onAt items are queued.
// With in=3 and out=6, boost only switches on at 6. Only the {10,3} case announces the start and
// end in the time-critical slot.
TEST_F(Playback, OverBoostSwitchesAtItsThresholds) {
  struct Case {
    int in, out;
    int onAt;        // queue count that switches it on
    bool announced;
  } cases[] = {{5, 3, 5, false}, {10, 3, 10, true}, {3, 6, 6, false}};
  for (const Case& c : cases) {
    mdlSSTP::ResetSstpState();
    queue.SetUseSstpBuffer(true);
    restartPlayback();
    settings([&](auto& s) {
      s.UseOverBoost = true;
      s.OverBoostIn = static_cast<int16_t>(c.in);
      s.OverBoostOut = static_cast<int16_t>(c.out);
    });
    for (int i = 1; i <= c.onAt; ++i) {
      playback.UpdateQueueDisplay();
      // The check runs before each enqueue, so i - 1 items are queued at that point.
      EXPECT_FALSE(State().BoostActive) << c.in << "/" << c.out << " at " << i - 1;
      enqueue(QStringLiteral(u"あ%1").arg(i), QStringLiteral("s%1").arg(i));
    }
    playback.UpdateQueueDisplay();
    EXPECT_TRUE(State().BoostActive) << c.in << "/" << c.out;
    EXPECT_EQ(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"開始ッ")), c.announced);
    queue.ClearTimeCritical();
    while (queue.GetQueueCount() >= c.out) queue.PopScriptRequest();
    playback.UpdateQueueDisplay();
    EXPECT_FALSE(State().BoostActive);
    EXPECT_EQ(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"解除")), c.announced);
  }
}

// The footer reads "N Items -", then the shown byte count right-aligned in 5 characters, then "
// Byte". The shown count approaches the real queue bytes over repeated updates, and 40 updates are
// enough to reach it.
TEST_F(Playback, FooterCountsItemsAndCreepsTowardsTheBytes) {
  queue.SetUseSstpBuffer(true);
  enqueue(QStringLiteral("0123456789012345678901234567890123456789"), QStringLiteral("a"));
  playback.UpdateQueueDisplay();
  const qint64 target = queue.GetQueueBytes();
  ASSERT_GT(target, 5);
  EXPECT_EQ(window.footer, QStringLiteral("1 Items -") + (QStringLiteral("     ") + QString::number(State().QueueBytesShown)).right(5) +
                               QStringLiteral(" Byte"));
  for (int i = 0; i < 40; ++i) playback.UpdateQueueDisplay();
  EXPECT_EQ(State().QueueBytesShown, target);
  EXPECT_TRUE(window.footer.endsWith(QString::number(target) + QStringLiteral(" Byte")));
}

// The surface each side shows first is read from the tags before the first text. -2 means no
// surface tag for that side comes before the text, and -1 means an out-of-range number or a \G. On
// the unyu side a bare digit adds 10, so \s3 gives 13. \c, \_q, \t, \h and \0 are skipped before
// \s[8].
TEST_F(Playback, FindInitialSurface) {
  struct Case {
    const char16_t* script;
    int side;
    int expected;
  } cases[] = {
      {u"\\t\\u\\s[11]こんにちは", 1, 11},
      {u"\\t\\u\\s[11]こんにちは", 0, -2},
      {u"こんにちは\\s[5]あいう", 0, -2},
      {u"\\h\\s3あいうえおかき", 0, 3},
      {u"\\u\\s3あいうえおかき", 1, 13},
      {u"\\_s\\s[7]あいうえおか", 1, 7},
      {u"\\s[12345]あいうえおか", 0, -1},
      {u"\\G[a,b]あいうえおか", 0, -1},
      {u"\\s[5]", 0, -2},
      {u"\\c\\_q\\t\\h\\0\\s[8]xyzxyzxyz", 0, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mdlPlayback::FindInitialSurface(QString::fromUtf16(c.script), c.side), c.expected)
        << QString::fromUtf16(c.script).toStdString() << " side " << c.side;
}

// Every substituted value is wrapped in \C ... \C. Names come from Target: with one name,
// %keroname gives ？, and "(N/A)" gives the default pair. Time parts come from RecvTime as
// full-width digits without leading zeros. An escaped \% is left alone, %username falls back to
// ユーザーさん, and a tab is removed.
TEST_F(Playback, ExpandScriptVariables) {
  mdlSSTP::ScriptRequest r;
  r.RecvTime = QStringLiteral("2024/12/03-7:05:09");
  struct Case {
    const char16_t* target;
    const char16_t* script;
    const char16_t* user;
    const char16_t* expected;
  } cases[] = {
      {u"さくら", u"%selfname/%keroname", u"", u"\\Cさくら？\\C/\\C？\\C"},
      {u"(N/A)", u"%selfname,%keroname", u"", u"\\Cさくら\\C,\\Cうにゅう\\C"},
      {u"a,b", u"%month月%day日%hour:%minute:%second", u"", u"\\C１２\\C月\\C３\\C日\\C７\\C:\\C５\\C:\\C９\\C"},
      {u"a,b", u"\\%username %username", u"", u"\\%username \\Cユーザーさん\\C"},
      {u"a,b", u"%username", u"まさ", u"\\Cまさ\\C"},
      {u"a,b", u"x\ty", u"", u"xy"},
  };
  for (const Case& c : cases) {
    r.Target = QString::fromUtf16(c.target);
    r.Script = QString::fromUtf16(c.script);
    EXPECT_EQ(mdlPlayback::ExpandScriptVariables(r, QString::fromUtf16(c.user)), QString::fromUtf16(c.expected));
  }
  // An unreadable time leaves the time variables alone but keeps the escapes.
  r.RecvTime = QStringLiteral("garbage");
  // With an unreadable time, %month is left as written and the escaped \%month is kept too.
  r.Script = QStringLiteral("\\%month %month");
  EXPECT_EQ(mdlPlayback::ExpandScriptVariables(r, QString()), QStringLiteral("\\%month %month"));
}

// The header joins the target names with & and shortens the marker, while the tooltip uses a
// full-width ＆ plus the sender and byte count. The unyu surface 11 comes from the script's leading
// tags. FlashBeforeSSTP together with FlashOK gives one flash.
TEST_F(Playback, StartScriptPreparesTheWindow) {
  settings([](auto& s) { s.FlashBeforeSSTP = true; });
  mdlSSTP::ScriptRequest r;
  r.Sender = QStringLiteral("ボトル");
  r.Target = QStringLiteral(u"さくら,うにゅう");
  r.Marker = QStringLiteral("SSTP Bottle/1.2/Win");
  r.Script = QStringLiteral(u"\\t\\u\\s[11]あいうえお\\e");
  r.FlashOK = true;
  r.ScriptBytes = 1234;
  r.RecvTime = QStringLiteral("2024/12/03-7:05:09");
  playback.StartScript(r);
  EXPECT_EQ(window.header, QStringLiteral(u" さくら & うにゅう - Btl.：1.2 "));
  EXPECT_EQ(window.tooltip, QStringLiteral(u" さくら ＆ うにゅう - ボトル - 1234Byte"));
  EXPECT_EQ(mdlSurface::State().Surface[1], 11);
  EXPECT_EQ(mdlSurface::State().Surface[0], 0);
  EXPECT_EQ(window.flashes, 1);
  EXPECT_TRUE(mdlPlayState::TimeCritical());
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kRun);
  EXPECT_TRUE(State().TalkTimerOn);

  // The same sender again with NoBalloonClear separates instead of clearing.
  mdlBalloon::State(0).column = 6;
  mdlBalloon::State(0).line = 2;
  r.NoBalloonClear = true;
  r.Marker.clear();
  r.Script = QStringLiteral(u"こんにちは\\s[5]");
  playback.StartScript(r);
  EXPECT_EQ(mdlBalloon::State(0).line, 6);  // 2 + a line and a half, then a half line more
  // Without a marker, the header and tooltip fall back to the program name.
  EXPECT_EQ(window.header, QStringLiteral(" Pelorin "));
  EXPECT_EQ(window.tooltip, QStringLiteral(" Pelorin  - 1234Byte"));
  // The script starts with text, so no initial surface is found and both sides show 0 and 10.
  EXPECT_EQ(mdlSurface::State().Surface[0], 0);
  EXPECT_EQ(mdlSurface::State().Surface[1], 10);
}

TEST_F(Playback, QuitScriptEndsTheProgram) {
  mdlSSTP::ScriptRequest r;
  // \e\-\-\e must emit quitRequested exactly once and leave the engine out of RUN.
  r.Script = QStringLiteral("\\e\\-\\-\\e");
  playback.StartScript(r);
  EXPECT_EQ(window.shutdowns, 1);
  EXPECT_NE(mdlPlayState::PlayState(), mdlPlayState::kRun);
}

// Active design turns on when the script opens with \_q over several lines, or when ScriptBytes
// reaches the border of 100. Text before \_q leaves it off, and NoActiveDesign overrides both.
TEST_F(Playback, ActiveDesignForLongScriptsAndQuickArt) {
  settings([](auto& s) {
    s.NoUseActiveDesign = false;
    s.BorderActiveDesignOnLongSSTP = 100;
  });
  mdlSSTP::ScriptRequest r;
  r.Script = QStringLiteral("\\_qabc\\nabc\\_q");
  playback.StartScript(r);
  EXPECT_TRUE(window.active);
  r.Script = QStringLiteral("abc\\n\\_qabc\\_q");
  playback.StartScript(r);
  EXPECT_FALSE(window.active);
  r.ScriptBytes = 100;
  playback.StartScript(r);
  EXPECT_TRUE(window.active);
  r.NoActiveDesign = true;
  playback.StartScript(r);
  EXPECT_FALSE(window.active);
}

TEST_F(Playback, ThousandthScriptAnnouncesItself) {
  mdlSSTP::ScriptRequest r;
  r.Script = QStringLiteral(u"あ");
  // From a count of 998, the first start announces nothing and the second announces 1,000. The
  // next start does not repeat it, and with TalkOnTime off the start from 9999 stays silent.
  State().PlayCount = 998;
  playback.StartScript(r);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.isEmpty());
  playback.StartScript(r);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"1,000")));
  queue.ClearTimeCritical();
  playback.StartScript(r);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.isEmpty());
  settings([](auto& s) { s.TalkOnTime = false; });
  State().PlayCount = 9999;
  playback.StartScript(r);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.isEmpty());
}

TEST_F(Playback, EndMarkIsDrawnAfterTheScript) {
  settings([](auto& s) { s.HideViewOnUnhide = false; });
  // Pace 5 with the second value 0 lets one character finish quickly; HideViewOnUnhide off keeps
  // the view up after CLOSE, so the mark can be checked.
  playback.ApplyPace(5, 0);
  enqueue(QStringLiteral(u"あ"));
  ASSERT_TRUE(runUntil(mdlPlayState::kClose));
  run(40);
  // The end mark is expected near cell (34, 6) of the sakura balloon. The scan is clipped to the
  // image and counts pixels of the exact mark colour.
  const QPoint at = mdlBalloon::CellOrigin(34, 6);
  int red = 0;
  const QImage& img = balloon[0].image();
  for (int y = at.y(); y < std::min(img.height(), at.y() + 14); ++y)
    for (int x = at.x(); x < std::min(img.width(), at.x() + 12); ++x) red += img.pixelColor(x, y) == QColor(255, 64, 64);
  EXPECT_GT(red, 3);
}

TEST_F(Playback, GhostChangeShowsAnotherGhost) {
  loadSampleGhosts();
  // The engine starts on ghost 1, and the view is made visible so the test can see \G hide it.
  State().RequestGhost = 1;
  State().MarkerText = QStringLiteral("Btl.");
  window.hidden = false;
  const auto r = playback.ApplyToken(QStringLiteral("\\G"), QStringLiteral(u"霧島キリ,ぽこ"));
  EXPECT_TRUE(r.endsTick);
  EXPECT_TRUE(window.hidden);
  EXPECT_EQ(mdlSurface::State().CurrentGhost, 2);
  EXPECT_GT(mdlSurface::State().SurfaceSlot, 0);
  EXPECT_EQ(window.header, QStringLiteral(u" 霧島キリ & ぽこ - Btl. "));
  // A name the table does not know falls back to the primary ghost, then to none.
  mdlSettings::SetMainGhost(QStringLiteral(u"もち子,だいふく"));
  playback.ApplyToken(QStringLiteral("\\G"), QStringLiteral(u"だれか"));
  EXPECT_EQ(mdlSurface::State().CurrentGhost, 3);
  mdlSettings::SetMainGhost(QString());
  playback.ApplyToken(QStringLiteral("\\G"), QStringLiteral(u"だれか"));
  EXPECT_EQ(mdlSurface::State().CurrentGhost, 0);
  playback.ApplyToken(QStringLiteral("\\G"), QString());
  EXPECT_EQ(mdlSurface::State().CurrentGhost, 1);
}

TEST_F(Playback, PacingClockRules) {
  // NextDue 1000 ms behind the clock exceeds the 50 ms lag limit and is pulled up to now. A 10 ms
  // lag is kept, and a negative delay is ignored.
  clock.tick = 10000;
  State().NextDue = 9000;
  playback.LimitPlayLag(50);
  EXPECT_EQ(State().NextDue, 10000u);
  State().NextDue = 9990;
  playback.LimitPlayLag(50);
  EXPECT_EQ(State().NextDue, 9990u);
  playback.DelayPlayback(-5);
  EXPECT_EQ(State().NextDue, 9990u);
  // Across the wrap of the tick counter the pace holds.
  clock.tick = 0xFFFFFFF0u;
  playback.ResetPlayClock();
  playback.DelayPlayback(50);
  clock.advance(40);
  EXPECT_FALSE(playback.PlayDue());
  clock.advance(15);
  EXPECT_TRUE(playback.PlayDue());
}

}  // namespace
