/*
 * Keeps a list of candidate talk scripts and a random source in one static state, and builds the
 * start, hourly, pre-hour, menu and closing talks from them. Each talk function clears the list,
 * adds the scripts that fit the hour, uptime, play count and talk mode through AddTalkCandidate,
 * and returns one picked by PickTalkCandidate. After a call, TalkCandidates therefore shows what
 * that call offered. Randomness comes from an injected source when one is set. Otherwise it comes
 * from a Mersenne Twister seeded from the clock on first use. The talk mode is set separately
 * through SetTalkmode.
 */
#include "shiori.h"

#include <cmath>
#include <random>

#include "platform/clock.h"
#include "shared/text.h"

namespace mdlShiori {
namespace {

// candidates is capped at kMaxTalkCandidates. generator keeps its fixed default seed until
// Randomize runs, which seeded records.
struct State {
  QStringList candidates;
  int16_t talkmode = 0;
  RandomSource source;
  std::mt19937 generator{5489u};
  bool seeded = false;
};

State& st() {
  static State s;
  return s;
}

QString t(const char16_t* s) { return QString::fromUtf16(s); }

// Inclusive at both ends, so within(3, 0, 3) is true.
bool within(int v, int low, int high) { return v >= low && v <= high; }

// --- start ------------------------------------------------------------------------------------

const char16_t* const kFirstBoot[] = {
    uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]この度は、\w4汎用簡易SSTPサーバー、\w8\n「\BPelorin\B」\w8\nを起動して頂き、\w8誠にありがとうございます。\w8\w8\w8\w8\c)",
    uR"(\w8私はPelorinのナビゲータ、\w4\Cvoru＝zeziraz\Cと言います。\w8\w8\n‥‥\w8\s[9]\C\BＰＬのお姉さん\B\Cとでも呼んでください。\w8\w8\uわいかな？\w8\w8\nわいは、\w4\s[11]\CＰＬうにゅうモドキまーくつー・てあしもあるでぇ\C\w8\s[10]や。\w8\w8)",
    uR"(\h\n\n\s[4]それは名前なの？\w8しかもマーク２って？\w8\w8\u\n\nまぁ略して\B\Cうにゅうモドキ\C\Bと呼んでくれ。\w8\w8\h\n\n‥‥\w8最初っからそれを名乗れば‥‥。\w8\w8\w8\n\n)",
    uR"(‥‥\w8\s[9]ともかく、\w8\s[0]私たちは%usernameのナビとなったり、\w4SSTPを読み上げたりいたしますので、\w8\n\s[5]以後\w4よろしくお願いしますね？)",
    uR"(\w8\w8\w8\w8\c\u\c\h)",
    uR"(\s[0]それでは、\w4私は\w8←\w8の方へ隠れておきますから、\w4設定変更の際は遠慮無く呼び出してください。\w8\w8\u隠れると言っても、\w4数ピクセルは見えているはずやから、\w4そこをクリックすればええで。\w8\w8)",
    uR"(\h\n\n\s[6]また、\w4%usernameという呼び方はオプションダイアログで変更することが出来ます。\w8\w8\nそれと同時に、\w4生年月日も設定していただくと、\w4「バイオリズム」の機能を使用出来るようになりますので、\w4\s[5]併せてお願いしますね。\e)",
};

const char16_t kRestarted[] = uR"(\t\u\s[10]\h\s[6]再起動完了です。\e)";
const char16_t kWelcomeBack[] = uR"(\t\h\s[0]あ、\w4\s[5]おかえりなさいませ、%username。\e)";
const char16_t kSystemCheck[] =
    uR"(\t\u\s[10]\h\s[6]システムチェック‥‥‥‥。\w8問題なし。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uシステムチェックって何やろな？\w8\w8\h\n\n\s[9]あはは、\w4古いネタです‥‥。\e)";

// At home.
const char16_t* bootHome(int hour) {
  // Hours 16 and 17 return null, so at home in those hours only the fallback greeting remains.
  if (within(hour, 0, 3))
    return uR"(\t\u\s[10]\h\s[6]おかえりさい。\w8\w8\n\s[3]こんな深夜までお疲れ様です。\w8\w8\uうむ。\w8\w8\h\n\n\s[5]では、\w4はりきっていきましょうか。\e)";
  if (within(hour, 4, 8)) return uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[0]Pelorinが起動しました。\e)";
  if (within(hour, 9, 15)) return uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\e)";
  if (within(hour, 18, 23)) return uR"(\t\u\s[10]\h\s[6]おかえりさい。\w8\w8\n\s[0]Pelorinが起動しました。\e)";
  return nullptr;
}

// Out.
const char16_t* bootOut(int hour) {
  // Hours 11 to 18 and hour 23 return null, leaving the fallback.
  if (within(hour, 0, 3) || within(hour, 19, 22))
    return uR"(\t\u\s[10]\h\s[3]こんな時間から、\w4ですか？\w8大変ですね。\w8\w8\uむぅ。\w8‥‥\w8それはともかく、\w4\w8\h\n\n\s[6]Pelorinの起動です。\e)";
  if (within(hour, 4, 10))
    return uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[5]今日も一日頑張りましょう！\w8\w8\uPelorinの起動や。\e)";
  return nullptr;
}

void addBootFallback(int hour) {
  // The four brackets 0–3 and 19–22, 4–10, 11–18 and 23 cover every hour from 0 to 23. Each adds
  // the same greeting with and without the closing line, so both are equally likely.
  if (within(hour, 0, 3) || within(hour, 19, 22)) {
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]こんばんわ。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uまいど。\e)"));
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]こんばんわ。\w8\w8\n\s[0]Pelorinが起動しました。\e)"));
  } else if (within(hour, 4, 10)) {
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uまいど。\e)"));
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[0]Pelorinが起動しました。\e)"));
  } else if (within(hour, 11, 18) || hour == 23) {
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uまいど。\e)"));
    AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\e)"));
  }
}

// --- end --------------------------------------------------------------------------------------

const char16_t kClosingMistake[] = uR"(\t\h\s[4]間違って起動しましたか？\w4\w8\n\n申し訳ありません。\w4\w8\-)";
const char16_t kClosingOneMinute[] = uR"(\t\h\s[4]早いですね‥‥。\w4\w8\-)";
const char16_t kClosingTwoMinutes[] = uR"(\t\h\s[4]また、\w4早い終了ですね‥‥。\w4\w8\-)";
const char16_t kClosingDay[] =
    uR"(\t\h\s[0]それでは終了します。\w4\w8\n今回の起動時間は、\w4\w8\s[6]\B丸\w8１日\w4以上\Bでした。\w4\w8\uおつかれさんやー。\w4\w8\h\n\n\s[4]えんい～。\w4\w8\-)";
const char16_t kClosingWeek[] =
    uR"(\t\h\s[4]えー‥‥‥‥\w8っと。\w8\nおつかれさまでした。\w4\w8\u‥‥\w8どれくらい起動してた？\w4\w8\h\n\n‥‥\w8さぁ？\w4\w8\n１週間くらいまでは数えてたけどね‥‥。\w4\w8\-)";

constexpr int32_t kWeekMinutes = 10080;
constexpr int32_t kManyPlays = 10000;

void addPlayCountCandidate(int32_t playCount) {
  // Only more than 10000 plays add a candidate. The count is spoken in whole units of 10000, so
  // 25000 says 2.
  if (playCount <= kManyPlays) return;
  AddTalkCandidate(t(uR"(\h\s[4]それでは、\w4終了します‥‥。\w8\w8\u\s[15]ちなみに。\w8\w8\nいままで再生したSSTP数は\C)") +
                   QChar(u'\u3000') + text::fullWidthDigits(playCount / kManyPlays) +
                   t(uR"(万\Cや。\w8\w8\h\n\nお疲れ様でした。\w4\w8\-)"));
}

QString closingByHour(int16_t hour, int32_t uptime) {
  // Modes 1 and 2 add hour-specific farewells for some hours only. In mode 0, or an hour without
  // one, the list stays empty and the generic pair below is used.
  const int16_t mode = st().talkmode;
  if (mode == 1) {
    if (within(hour, 0, 4))
      AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[0]こんな時間までですか‥‥\w8\w8\uおやすみや。\w8\w8\h\n\n\s[5]では、\w4お休みなさい。\w4\w8\-)"));
    else if (within(hour, 5, 10))
      AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[6]それでは、\w4終了します。\w8\w8\uいってらっしゃい。\w8\w8\h\n\n\s[5]今日もいい一日だといいですね。\w4\w8\-)"));
    else if (within(hour, 20, 23))
      AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[0]今日は早めに上がるんですね。\w8\w8\uおやすみや。\w8\w8\h\n\n\s[5]では、\w4お休みなさい。\w4\w8\-)"));
  } else if (mode == 2) {
    if (within(hour, 0, 3) || within(hour, 22, 23)) {
      AddTalkCandidate(t(uR"(\t\h\s[3]こんな時間まで‥‥\w4おつかれさまでした‥‥\w4\w8‥‥‥‥\w4\w8\s[5]気を付けて帰ってくださいね？\w4\w8\-)"));
      AddTalkCandidate(t(uR"(\t\u\s[10]\h\s[3]こんな時間までですか‥‥\w8\w8\uおつかれさん。\w8\w8\h\n\n\s[0]おつかれさまでした。。\w4\w8\-)"));
    } else if (within(hour, 11, 13)) {
      AddTalkCandidate(t(uR"(\t\h\s[0]お昼ご飯ですか？‥‥\w4\w8\uさぁ、\w4どやろ？\w4\w8\-)"));
    } else if (within(hour, 16, 21)) {
      AddTalkCandidate(t(uR"(\t\h\s[0]はい、\w4それでは終了します。\w4\w8\n\s[6]お疲れ様でした。\w4\w8\uまたな。\w4\w8\-)"));
      AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\uほな、\w8またな。\w4\8\h\s[5]\_s\n\nおつかれさまでした\_s\h♪\u。\w4\w8\-)"));
    }
  }
  QString talk = PickTalkCandidate();
  if (!talk.isEmpty()) return talk;
  // Whole hours of uptime: 150 minutes gives 2.
  const QString hours = text::fullWidthDigits(uptime / 60) + QStringLiteral(u"時間");
  AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\n\s[0]さようなら♪\w4\w8\uほな、\w8またな。\w4\w8\-)"));
  AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\n今回の起動時間は\C)") + hours +
                   t(uR"(\Cでした。\w4\w8\uほな、\w8またな。\w4\w8\h\s[5]\u\s[11]\_s\n\nえんい～。\w4\w8\-)"));
  return PickTalkCandidate();
}

}  // namespace

// --- randomness -------------------------------------------------------------------------------

void SetRandomSource(RandomSource source) { st().source = std::move(source); }

void Randomize() {
  State& s = st();
  const QDateTime now = platform::clock().now();
  // Milliseconds since the epoch, truncated to 32 bits, are mixed with the tick count, so two
  // starts in the same millisecond still differ.
  s.generator.seed(static_cast<uint32_t>(now.toMSecsSinceEpoch()) ^ platform::clock().tickMs());
  s.seeded = true;
}

double NextRandom() {
  State& s = st();
  // An injected source takes over completely, and the generator is neither seeded nor advanced.
  if (s.source) return s.source();
  if (!s.seeded) Randomize();
  return std::uniform_real_distribution<double>(0.0, 1.0)(s.generator);
}

// --- candidate list ---------------------------------------------------------------------------

void ClearTalkCandidates() { st().candidates.clear(); }

void AddTalkCandidate(const QString& text) {
  QStringList& list = st().candidates;
  // Candidates beyond the cap are dropped without notice.
  if (list.size() < kMaxTalkCandidates) list.append(text);
}

QString PickTalkCandidate() {
  const QStringList& list = st().candidates;
  if (list.isEmpty()) return QString();
  const double r = NextRandom();
  // A source that strays outside [0, 1) still lands on a candidate.
  qsizetype i = std::isfinite(r) ? static_cast<qsizetype>(std::floor(r * static_cast<double>(list.size()))) : 0;
  if (i < 0) i = 0;
  if (i >= list.size()) i = list.size() - 1;
  return list.at(i);
}

QStringList TalkCandidates() { return st().candidates; }

void SetTalkmode(int16_t mode) { st().talkmode = mode; }
int16_t Talkmode() { return st().talkmode; }

// --- talks ------------------------------------------------------------------------------------

QString FirstBootTalk() {
  // The list is cleared even though this talk uses no candidates, so TalkCandidates is empty
  // afterwards.
  ClearTalkCandidates();
  QString talk;
  for (const char16_t* part : kFirstBoot) talk += t(part);
  return talk;
}

QString BootTalk(int16_t hour, int32_t hoursSinceSave) {
  ClearTalkCandidates();
  const int16_t mode = st().talkmode;
  QString talk;
  if (mode != 0) {
    // A save 0 or fewer hours ago means a restart, and 1 hour means welcome back. From 2 to 23
    // hours the mode picks a greeting. From 24 hours on, or in mode 0, the hour-based fallback is
    // used.
    if (hoursSinceSave <= 0) {
      talk = t(kRestarted);
    } else if (hoursSinceSave == 1) {
      talk = t(kWelcomeBack);
    } else if (hoursSinceSave <= 23) {
      if (mode == 1) {
        // floor(r·3) is 0 only when r < 1/3, so the system-check talk joins the list in about a
        // third of starts.
        if (static_cast<int>(std::floor(NextRandom() * 3)) == 0) AddTalkCandidate(t(kSystemCheck));
        if (const char16_t* text = bootHome(hour)) AddTalkCandidate(t(text));
      } else if (mode == 2) {
        if (const char16_t* text = bootOut(hour)) AddTalkCandidate(t(text));
      }
      // The pick can still be empty, for example in mode 2 at hour 12, and the fallback below then
      // fills in.
      talk = PickTalkCandidate();
    }
  }
  if (talk.isEmpty()) {
    addBootFallback(hour);
    talk = PickTalkCandidate();
  }
  return talk;
}

QString ClosingTalk(int16_t hour, int32_t uptimeMinutes, int32_t playCount) {
  ClearTalkCandidates();
  const int32_t uptime = uptimeMinutes;
  // Uptime in minutes chooses the branch: 0 or less, 1, 2, 3 to 59, 60 to 1440 by hour, 1441 to
  // 2300 the one-day talk, then the day estimate up to a week, then the week talk.
  if (uptime <= 0) return t(kClosingMistake);
  if (uptime == 1) return t(kClosingOneMinute);
  if (uptime == 2) return t(kClosingTwoMinutes);
  if (uptime <= 59) {
    AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8終了しますね。\w4\w8\u今回の起動時間は、\w8\s[15]\C)") +
                     text::plainNumber(uptime) + t(uR"(分\Cや。\w4\w8\-)"));
    AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\n\s[5]さようなら♪\w4\w8\uほな、\w8またな。\w4\w8\-)"));
    AddTalkCandidate(t(uR"(\t\h\s[6]それでは、\w8失礼します。\w4\w8\n\s[5]さようなら♪\w4\w8\uほな、\w8またな。\w4\w8\-)"));
    return PickTalkCandidate();
  }
  if (uptime <= 1440) return closingByHour(hour, uptime);
  if (uptime <= 2300) return t(kClosingDay);
  if (uptime > kWeekMinutes) {
    // Only reachable when the caller counts past the clock's own limit.
    AddTalkCandidate(t(kClosingWeek));
    AddTalkCandidate(t(kClosingWeek));
  } else {
    // The day count rounds up from ten hours before a full day: 3000 minutes is 50 hours, and (50
    // + 10) / 24 = 2.
    const QString days = t(uR"(\t\h\s[4]‥‥\w8おつかれさまでした。\w4\w8\n\n今回の起動時間は、\w4\B約\w8)") +
                         text::fullWidthDigits((uptime / 60 + 10) / 24) + t(uR"(\w8日\B\w8でした。\w4\w8\uおいおい。\w4\w8\-)");
    // Each branch adds its talk twice. When addPlayCountCandidate adds a third entry, the
    // play-count talk then has a one in three chance.
    AddTalkCandidate(days);
    AddTalkCandidate(days);
  }
  addPlayCountCandidate(playCount);
  return PickTalkCandidate();
}

QString HourTalk(int16_t hour) {
  ClearTalkCandidates();
  // Hour 0 announces the new date and hour 12 announces noon; every other hour uses the %hour
  // marker.
  if (hour == 0) {
    AddTalkCandidate(t(uR"(\t\h\s[6]日付が変わりました。\w4\w8\n\n\s[0]%month月%day日\w8です。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]%month月%day日になりました。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]Pelorinが%month月%day日をお知らせします。\e)"));
  } else if (hour == 12) {
    AddTalkCandidate(t(uR"(\t\h\s[6]お昼です。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]正午になりました。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]Pelorinが正午をお知らせします。\e)"));
  } else {
    AddTalkCandidate(t(uR"(\t\h\s[6]%hour時をお知らせします。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]%hour時になりました。\e)"));
    AddTalkCandidate(t(uR"(\t\h\s[0]Pelorinが%hour時をお知らせします。\e)"));
  }
  const QString talk = PickTalkCandidate();
  // The fixed text is used only if the pick came back empty.
  return talk.isEmpty() ? t(uR"(\t\h\s[6]%hour時をお知らせします。\e)") : talk;
}

QString PreHourTalk(int16_t hour) {
  ClearTalkCandidates();
  // The next hour wraps around: 23 gives 0. The second modulo keeps negative hours in range, so -5
  // gives 20.
  const QString next = text::fullWidthDigits(((int{hour} + 1) % 24 + 24) % 24);
  AddTalkCandidate(t(uR"(\t\h\s[0]\C)") + next + t(uR"(時、５分前\Cをお知らせします。\e)"));
  AddTalkCandidate(t(uR"(\t\h\s[6]%hour時\C５５\C分です。\e)"));
  AddTalkCandidate(t(uR"(\t\h\s[6]もうすぐ\C)") + next + t(uR"(時\Cです。\e)"));
  return PickTalkCandidate();
}

QString MenuCallTalk() {
  ClearTalkCandidates();
  AddTalkCandidate(t(uR"(\t\h\s[6]ただいまの時刻は、%hour時%minute分です。\w8\n\n\s[0]何か御用でしょうか？\M)"));
  AddTalkCandidate(t(uR"(\t\h\s[6]%hour時%minute分です。\w4\w8\nはい、\w4\s[0]%username。\M)"));
  AddTalkCandidate(t(uR"(\t\h\s[6]%hour時%minute分です。\w4\w8\n\s[0]なんでしょうか？\M)"));
  return PickTalkCandidate();
}

}  // namespace mdlShiori
