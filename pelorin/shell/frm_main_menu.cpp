// The main window's popup menu, its handlers, and how clicks on the window's parts are answered.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>

#include "frm_main.h"

#include "pelorin/ghosts/ghost_list_watch.h"
#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/ghosts/install_drop.h"
#include "pelorin/shell/frm_sel_ghost.h"
#include "pelorin/ghosts/ghost_registry.h"
#include "pelorin/log/frm_log.h"
#include "pelorin/shell/xdg_autostart.h"
#include "pelorin/log/log_buf.h"
#include "pelorin/playback/balloon.h"
#include "pelorin/state/play_state.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "pelorin/playback/window_position.h"
#include "pelorin/settings_dialog/frm_setting.h"
#include "pelorin/shell/menu_texts.h"
#include "pelorin/shell/pelorin_app.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/talk/biorhythm.h"
#include "pelorin/talk/clock_check.h"
#include "pelorin/talk/shiori.h"
#include "shared/ghost_list.h"
#include "shared/message_box.h"

namespace {

// Creates an action in `parent` and gives it an object name, so the item can be found by that name
// later. Captions are shown as they are, and `checkable` decides whether Qt keeps a check mark for
// it.
QAction* addItem(QMenu* parent, const QString& name, const QString& caption, bool checkable = false) {
  QAction* a = parent->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  return a;
}

// Same as addItem, but for a submenu. The returned menu's menuAction() is what later code hides,
// shows or disables.
QMenu* addSubmenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* m = parent->addMenu(caption);
  m->setObjectName(name);
  return m;
}

// Fills one action array from a caption list, in order. Each action is named by appending its
// index, for example "mnuSpeed0" to "mnuSpeed5", and every one is checkable. Captions beyond N are
// dropped, and slots without a caption stay null.
template <size_t N>
void addItems(QMenu* parent, QAction* (&items)[N], const QString& name, std::initializer_list<const char16_t*> captions) {
  size_t i = 0;
  for (const char16_t* c : captions) {
    if (i >= N) break;
    items[i] = addItem(parent, QStringLiteral("%1%2").arg(name).arg(i), QString::fromUtf16(c), true);
    ++i;
  }
}

// Sets the mark on the item at `index` and clears every other mark in the array. An index outside
// 0..N-1, such as -1, clears them all. Every slot is dereferenced, so the array must be completely
// filled by addItems first.
template <size_t N>
void checkOnly(QAction* (&items)[N], int index) {
  for (size_t i = 0; i < N; ++i) items[i]->setChecked(static_cast<int>(i) == index);
}

}  // namespace

// Builds the whole popup tree and wires each action to its handler. It also adds the hidden Enter
// button. ApplyMenuSettings and connectMouse dereference these pointers, so this must run before
// them. The URL and link submenus are shared with urlMenu_ and linkMenu_, so mdlLinks works on
// these same actions.
void frmMain::buildMenu() {
  menu = new QMenu(QStringLiteral(u"メニュー"), this);
  menu->setObjectName(QStringLiteral("menu"));
  mnuCancel = addItem(menu, QStringLiteral("mnuCancel"), QStringLiteral(u"キャンセル"));
  mnuPlayBack = addItem(menu, QStringLiteral("mnuPlayBack"), QString::fromUtf16(mdlMenuTexts::kPlayBackCaption), true);
  mnuSendFromClipB = addItem(menu, QStringLiteral("mnuSendFromClipB"), QStringLiteral(u"クリップボードから送信"));
  mnuURLs = addSubmenu(menu, QStringLiteral("mnuURLs"), QStringLiteral(u"URLジャンプ"));
  addItems(mnuURLs, mnuURL, QStringLiteral("mnuURL"), {u"URLそのいち", u"URLそのに", u"URLそのさん", u"URLそのよん"});
  // The URL submenu starts hidden, and so do the second to fourth slots. Only the first slot is
  // visible inside it. urlMenu_ gets the same pointers, so RememberUrl and mnuURL_Click act on
  // exactly these items.
  mnuURLs->menuAction()->setVisible(false);
  for (int i = 1; i < 4; ++i) mnuURL[i]->setVisible(false);
  urlMenu_.mnuURLs = mnuURLs->menuAction();
  for (int i = 0; i < 4; ++i) urlMenu_.mnuURL[i] = mnuURL[i];
  mnuReadNextItem = addItem(menu, QStringLiteral("mnuReadNextItem"), QStringLiteral(u"次を読んで"), true);
  // Hidden until quiet mode is turned on; mnuQuiet_Click swaps its visibility with the playback
  // and clipboard items.
  mnuReadNextItem->setVisible(false);
  menu->addSeparator();

  mnuFunc = addSubmenu(menu, QStringLiteral("mnuFunc"), QStringLiteral(u"機能"));
  mnuLog = addItem(mnuFunc, QStringLiteral("mnuLog"), QStringLiteral(u"ログウインドウ"));
  mnuFunc->addSeparator();
  mnuRun_PLGC = addItem(mnuFunc, QStringLiteral("mnuRun_PLGC"), QStringLiteral(u"ゴースト管理ツール"));
  mnuReload = addItem(mnuFunc, QStringLiteral("mnuReload"), QStringLiteral(u"ゴーストリロード"));
  mnuFunc->addSeparator();
  mnuBafBreak = addItem(mnuFunc, QStringLiteral("mnuBafBreak"), QStringLiteral(u"バッファブレイク"));
  mnuBiorhythm = addItem(mnuFunc, QStringLiteral("mnuBiorhythm"), QStringLiteral(u"バイオリズム"));
  mnuVersion = addItem(mnuFunc, QStringLiteral("mnuVersion"), QStringLiteral(u"バージョン情報"));
  mnuFunc->addSeparator();
  mnuRun_Font = addItem(mnuFunc, QStringLiteral("mnuRun_Font"), QStringLiteral(u"オリジナルフォント設定"));
  mnuRun_Rec = addItem(mnuFunc, QStringLiteral("mnuRun_Rec"), QStringLiteral(u"SocketSSTPの受信"));
  mnuRun_XXX = addItem(mnuFunc, QStringLiteral("mnuRun_XXX"), QStringLiteral(u"自爆スイッチ"));

  mnuSet = addSubmenu(menu, QStringLiteral("mnuSet"), QStringLiteral(u"設定"));
  mnuSpeedTpc = addSubmenu(mnuSet, QStringLiteral("mnuSpeedTpc"), QStringLiteral(u"再生速度"));
  // The position of each caption is the index the handler receives. For example, "はやい" is index 3,
  // and mnuSpeed_Click(3) stores 3 as MsgSpeedID.
  addItems(mnuSpeedTpc, mnuSpeed, QStringLiteral("mnuSpeed"), {u"またり", u"おそい", u"ふつう", u"はやい", u"ほんき", u"まっは"});
  mnuAfterWaitTpc = addSubmenu(mnuSet, QStringLiteral("mnuAfterWaitTpc"), QStringLiteral(u"待受間隔"));
  addItems(mnuAfterWaitTpc, mnuAfterWait, QStringLiteral("mnuAfterWait"),
           {u"いっしゅん", u"みじかめ", u"ふつう", u"ちょいなが", u"ながめ", u"げきおそ"});
  mnuAction = addSubmenu(mnuSet, QStringLiteral("mnuAction"), QStringLiteral(u"アクション"));
  addItems(mnuAction, mnuHide, QStringLiteral("mnuHide"), {u"隠れる", u"隠れない"});
  mnuDesign = addSubmenu(mnuSet, QStringLiteral("mnuDesign"), QStringLiteral(u"デザイン"));
  mnuDesignPresetTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignPresetTpc"), QStringLiteral(u"プリセット"));
  addItems(mnuDesignPresetTpc, mnuDesignPreset, QStringLiteral("mnuDesignPreset"),
           {u"オリジナル", u"デフォルト", u"スタンダード", u"スマート", u"ロング", u"マテリア"});
  mnuDesign->addSeparator();
  // These detail submenus are enabled by ApplyMenuSettings only while preset 0 is chosen.
  mnuDesignColTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignColTpc"), QStringLiteral(u"横長[半角文字]"));
  addItems(mnuDesignColTpc, mnuDesignCol, QStringLiteral("mnuDesignCol"), {u"24", u"36", u"48", u"60"});
  mnuDesignHRowTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignHRowTpc"), QStringLiteral(u"縦長[さくら]"));
  addItems(mnuDesignHRowTpc, mnuDesignHRow, QStringLiteral("mnuDesignHRow"), {u"3", u"4", u"4.5", u"5", u"6", u"8", u"10", u"15"});
  mnuDesignURowTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignURowTpc"), QStringLiteral(u"縦長[うにゅう] "));
  addItems(mnuDesignURowTpc, mnuDesignURow, QStringLiteral("mnuDesignURow"), {u"2", u"3", u"3.5", u"4", u"5"});
  mnuDesignFontTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignFontTpc"), QStringLiteral(u"フォント"));
  addItems(mnuDesignFontTpc, mnuDesignFont, QStringLiteral("mnuDesignFont"), {u"サイズ：小", u"サイズ：中", u"サイズ：大", u"サイズ：特大"});
  mnuDesignFontTpc->addSeparator();
  // Checked by ApplyMenuSettings when FontSizeID is negative; none of the four size items is then
  // marked.
  mnuDesignFontOrg = addItem(mnuDesignFontTpc, QStringLiteral("mnuDesignFontOrg"), QStringLiteral(u"オリジナルフォント"), true);
  mnuDesignSufTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignSufTpc"), QStringLiteral(u"サーフィスサイズ"));
  addItems(mnuDesignSufTpc, mnuDesignSuf, QStringLiteral("mnuDesignSuf"), {u" 50 %", u"100%", u"150%", u"200%", u"300%"});
  mnuDesignWideModeTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignWideModeTpc"), QStringLiteral(u"配置"));
  addItems(mnuDesignWideModeTpc, mnuDesignWideMode, QStringLiteral("mnuDesignWideMode"), {u"パラレル", u"スマート"});
  mnuDesignMoveBarTpc = addSubmenu(mnuDesign, QStringLiteral("mnuDesignMoveBarTpc"), QStringLiteral(u"移動バー"));
  addItems(mnuDesignMoveBarTpc, mnuDesignMoveBar, QStringLiteral("mnuDesignMoveBar"), {u"表示", u"非表示"});
  mnuSet->addSeparator();
  mnuFullSizeMode = addItem(mnuSet, QStringLiteral("mnuFullSizeMode"), QStringLiteral(u"フルウインドウモード"), true);
  mnuSet->addSeparator();
  mnuMainGhost = addItem(mnuSet, QStringLiteral("mnuMainGhost"), QStringLiteral(u"主ゴーストの切替 ..."));
  mnuCallDialog = addItem(mnuSet, QStringLiteral("mnuCallDialog"), QStringLiteral(u"オプションダイアログ ..."));

  mnuSURLs = addSubmenu(menu, QStringLiteral("mnuSURLs"), QStringLiteral(u"Webリンク"));
  // linkMenu_ holds this submenu, and BuildLinkMenu fills it again whenever the ghosts are
  // reloaded.
  linkMenu_.mnuSURLs = mnuSURLs;
  menu->addSeparator();
  mnuQuiet = addItem(menu, QStringLiteral("mnuQuiet"), QString::fromUtf16(mdlMenuTexts::kQuietCaption), true);
  menu->addSeparator();
  mnuEnd = addItem(menu, QStringLiteral("mnuEnd"), QStringLiteral(u"終了する"));
  menu->addSeparator();
  mnuAutostart = addItem(menu, QStringLiteral("mnuAutostart"), QStringLiteral(u"ログイン時に起動する"), true);
  // The entry may have been removed or written outside the viewer since the last look.
  connect(menu, &QMenu::aboutToShow, this, [this] { mnuAutostart->setChecked(autostart::IsEnabled()); });

  // A checkable item toggles its mark before the handler runs; the handlers set it themselves.
  auto on = [this](QAction* a, auto handler) {
    // The handler is a pointer to member that is captured by value, and each trigger calls it on
    // this window.
    connect(a, &QAction::triggered, this, [this, a, handler] {
      // Undoing Qt's toggle puts the mark back where it was. A handler such as mnuSpeed_Click can
      // then set the mark through checkOnly without fighting a toggle Qt already made.
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      (this->*handler)();
    });
  };
  // Like `on`, but it also captures the item's index, so one handler serves a whole array. For
  // example, mnuAfterWait[4] calls mnuAfterWait_Click(4).
  auto onIndex = [this](QAction* a, int i, auto handler) {
    connect(a, &QAction::triggered, this, [this, a, i, handler] {
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      (this->*handler)(i);
    });
  };
  on(mnuCancel, &frmMain::mnuCancel_Click);
  on(mnuPlayBack, &frmMain::mnuPlayBack_Click);
  on(mnuSendFromClipB, &frmMain::mnuSendFromClipB_Click);
  for (int i = 0; i < 4; ++i) onIndex(mnuURL[i], i, &frmMain::mnuURL_Click);
  on(mnuReadNextItem, &frmMain::mnuReadNextItem_Click);
  on(mnuLog, &frmMain::mnuLog_Click);
  on(mnuRun_PLGC, &frmMain::mnuRun_PLGC_Click);
  on(mnuReload, &frmMain::mnuReload_Click);
  on(mnuBafBreak, &frmMain::mnuBafBreak_Click);
  on(mnuBiorhythm, &frmMain::mnuBiorhythm_Click);
  on(mnuVersion, &frmMain::mnuVersion_Click);
  on(mnuRun_Font, &frmMain::mnuRun_Font_Click);
  on(mnuRun_Rec, &frmMain::mnuRun_Rec_Click);
  on(mnuRun_XXX, &frmMain::mnuRun_XXX_Click);
  for (int i = 0; i < 6; ++i) onIndex(mnuSpeed[i], i, &frmMain::mnuSpeed_Click);
  for (int i = 0; i < 6; ++i) onIndex(mnuAfterWait[i], i, &frmMain::mnuAfterWait_Click);
  for (int i = 0; i < 2; ++i) onIndex(mnuHide[i], i, &frmMain::mnuHide_Click);
  for (int i = 0; i < 6; ++i) onIndex(mnuDesignPreset[i], i, &frmMain::mnuDesignPreset_Click);
  for (int i = 0; i < 4; ++i) onIndex(mnuDesignCol[i], i, &frmMain::mnuDesignCol_Click);
  for (int i = 0; i < 8; ++i) onIndex(mnuDesignHRow[i], i, &frmMain::mnuDesignHRow_Click);
  for (int i = 0; i < 5; ++i) onIndex(mnuDesignURow[i], i, &frmMain::mnuDesignURow_Click);
  for (int i = 0; i < 4; ++i) onIndex(mnuDesignFont[i], i, &frmMain::mnuDesignFont_Click);
  on(mnuDesignFontOrg, &frmMain::mnuDesignFontOrg_Click);
  for (int i = 0; i < 5; ++i) onIndex(mnuDesignSuf[i], i, &frmMain::mnuDesignSuf_Click);
  for (int i = 0; i < 2; ++i) onIndex(mnuDesignWideMode[i], i, &frmMain::mnuDesignWideMode_Click);
  for (int i = 0; i < 2; ++i) onIndex(mnuDesignMoveBar[i], i, &frmMain::mnuDesignMoveBar_Click);
  on(mnuFullSizeMode, &frmMain::mnuFullSizeMode_Click);
  on(mnuMainGhost, &frmMain::mnuMainGhost_Click);
  on(mnuCallDialog, &frmMain::mnuCallDialog_Click);
  on(mnuQuiet, &frmMain::mnuQuiet_Click);
  on(mnuEnd, &frmMain::mnuEnd_Click);
  on(mnuAutostart, &frmMain::mnuAutostart_Click);

  // Enter on the window acts as a left click on it, through a button that stays out of sight.
  cmdClick = new QPushButton(this);
  cmdClick->setObjectName(QStringLiteral("cmdClick"));
  // x = -100 places the 10×10 button outside the window, so it is never seen or clicked with the
  // mouse. Only the shortcuts below reach it.
  cmdClick->setGeometry(-100, 50, 10, 10);
  connect(cmdClick, &QPushButton::clicked, this, [this] { BackgroundClick(Qt::LeftButton); });
  // Both the main Return key and the keypad Enter key are bound. Each shortcut calls click(),
  // which emits clicked and so runs BackgroundClick with the left button.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
    connect(new QShortcut(key, this), &QShortcut::activated, cmdClick, &QPushButton::click);
}

// --- menu handlers ---------------------------------------------------------------------------

void frmMain::ApplyMenuSettings() {
  // Brings the check marks in line with the record and passes the pace to the engine. The
  // autostart mark is re-read from the desktop entry. A speed outside 0..5 is played and marked as
  // 2 but is not written back. For example, MsgSpeedID 9 gives the engine 2 and marks "ふつう", while
  // the record keeps 9.
  mnuAutostart->setChecked(autostart::IsEnabled());
  const mdlSettings::WindowRecord& w = *record_;
  const int speed = w.MsgSpeedID >= 0 && w.MsgSpeedID <= 5 ? w.MsgSpeedID : 2;
  // An after-wait outside the menu plays 2000 ms; the menu then marks the item that means it.
  if (w.WaitAfterSstpID < 0 || w.WaitAfterSstpID > 5) record_->WaitAfterSstpID = 2;
  // The engine receives the clamped values before any mark is set, so the pace and the menu agree.
  engine_.ApplyPace(speed, record_->WaitAfterSstpID);
  checkOnly(mnuSpeed, speed);
  checkOnly(mnuAfterWait, record_->WaitAfterSstpID);
  // Hideing true marks index 0, "隠れる".
  checkOnly(mnuHide, w.Hideing ? 0 : 1);
  checkOnly(mnuDesignPreset, w.PresetID);
  checkOnly(mnuDesignCol, w.BalloonColsID);
  checkOnly(mnuDesignHRow, w.BalloonRowsSakuraID);
  checkOnly(mnuDesignURow, w.BalloonRowsUnyuID);
  checkOnly(mnuDesignFont, w.FontSizeID);
  // A negative FontSizeID means the original font. checkOnly above has then cleared all four
  // sizes, and only this item is marked.
  mnuDesignFontOrg->setChecked(w.FontSizeID < 0);
  checkOnly(mnuDesignSuf, w.SufScaleID);
  checkOnly(mnuDesignWideMode, w.WideMode ? 1 : 0);
  checkOnly(mnuDesignMoveBar, w.ShowMoveBar ? 0 : 1);
  // Every preset other than 0 fixes its own layout, so the detail submenus are greyed out and
  // cannot change it.
  const bool original = w.PresetID == 0;
  for (QMenu* m : {mnuDesignColTpc, mnuDesignHRowTpc, mnuDesignURowTpc, mnuDesignFontTpc, mnuDesignSufTpc,
                   mnuDesignWideModeTpc, mnuDesignMoveBarTpc})
    m->menuAction()->setEnabled(original);
}

// Cancel only puts the replay item back to its first entry.
void frmMain::mnuCancel_Click() { ResetReplayMenu(); }

// Each press replays the log entry at replayCount_ and moves on to the next one. Starting from 0,
// the first press replays entry 0, the count becomes 1 and the caption shows number 2. When no
// entry is left, a "nothing to replay" talk is queued, the count returns to 0 and the caption and
// mark are reset.
void frmMain::mnuPlayBack_Click() {
  engine_.State().AfterWaitLeft = 2;
  if (mdlLogBuf::ReplayLogEntry(replayCount_)) {
    ++replayCount_;
    mnuPlayBack->setText(mdlMenuTexts::ReplayCaption(replayCount_ + 1));
    mnuPlayBack->setChecked(true);
    engine_.RequestReplay(true);
  } else {
    queue_.PushOwnTalk(QString::fromUtf16(mdlMenuTexts::kNoReplayTalk));
    replayCount_ = 0;
    mnuPlayBack->setText(QString::fromUtf16(mdlMenuTexts::kPlayBackCaption));
    mnuPlayBack->setChecked(false);
    engine_.RequestReplay(false);
  }
}

// The clipboard text, which may be empty, is wrapped by ClipboardScript. It is sent as a local
// script to the main ghost under the clipboard sender name.
void frmMain::mnuSendFromClipB_Click() {
  engine_.State().AfterWaitLeft = 2;
  const QString text = QApplication::clipboard()->text();
  mdlSSTP::SendLocalScript(mdlMenuTexts::ClipboardScript(text), QString::fromUtf16(mdlMenuTexts::kClipboardSender),
                           mdlSettings::MainGhost());
}

void frmMain::mnuURL_Click(int index) { mdlLinks::mnuURL_Click(urlMenu_, index); }

void frmMain::RememberUrl(const QString& address) { mdlLinks::RememberUrl(urlMenu_, address, mdlSurface::State().GhostText); }

// The mark shows that a read-next is pending. mnuQuiet_Click clears both the mark and the request.
void frmMain::mnuReadNextItem_Click() {
  mnuReadNextItem->setChecked(true);
  engine_.RequestReadNext(true);
}

void frmMain::mnuLog_Click() { logWin::ShowLogWindow(this); }

// A script that is still playing is ended before the reload, with its after-wait set to 0. The
// hooks hide the view, show a wait cursor and repaint, so the change is visible before the load.
// They then refresh the FMO, clear the surface cache, rebuild the link menu, and finally restore
// the cursor.
void frmMain::mnuReload_Click() {
  if (mdlPlayState::PlayState() != mdlPlayState::kReady) {
    engine_.State().AfterWaitLeft = 0;
    engine_.EndScript();
  }
  mdlGhostRegistry::ReloadHooks hooks;
  hooks.beforeLoad = [this] {
    picView->hide();
    setCursor(Qt::WaitCursor);
    repaint();
  };
  hooks.refreshFmo = [] { mdlFMO::RefreshFMO(); };
  hooks.clearSurfaceCache = [this] {
    mdlSurface::LoadSurfaceSheet(QString(), true);
    mdlLinks::BuildLinkMenu(linkMenu_);
  };
  hooks.afterLoad = [this] { unsetCursor(); };
  mdlGhostRegistry::ReloadGhosts(pelorin::ghostListPath(), hooks);
  // What was just read counts as seen; the settings may have named another list meanwhile.
  listChanged_ = false;
  // The watch is pointed at the current path again, in case the settings now name a different
  // list.
  if (listWatch_) listWatch_->watch(pelorin::ghostListPath());
}

// Does nothing unless at least one queued script is shown. After the queue is cleared, any boost
// is switched off. The talk is sized to balloon 0's columns and half-lines, and it is told whether
// a boost was cut.
void frmMain::mnuBafBreak_Click() {
  if (engine_.State().QueueCountShown < 1) return;
  queue_.BreakSstpQueue();
  auto& st = engine_.State();
  const bool boost = st.BoostActive;
  if (boost) st.BoostActive = false;
  queue_.PushOwnTalk(mdlMenuTexts::BufferBreakTalk(mdlBalloon::State(0).BalloonCols, mdlBalloon::State(0).BalloonHalfLines, boost));
}

// The biorhythm talk for the user's birthday gets a "\t" prefix. It is sent as the viewer's own
// talk under the sender name "Pelorin".
void frmMain::mnuBiorhythm_Click() {
  mdlSSTP::SendLocalScript(QStringLiteral("\\t") + mdlBiorhythm::BiorhythmTalk(mdlSettings::GetSettings().UserBirthday),
                           QStringLiteral("Pelorin"), QString::fromUtf16(mdlSSTP::kOwnTalkTarget));
}

void frmMain::mnuVersion_Click() { queue_.PushOwnTalk(mdlMenuTexts::VersionTalk()); }

// Each companion starts with the current places. The hooks give it a message box for reports and
// the current design preset.
void frmMain::runCompanion(mdlLinks::Companion which) {
  mdlLinks::CompanionHooks hooks;
  hooks.messageBox = [](const QString& text, const QString& title) { suiteBox::message(text, suiteBox::Icon::Information, title); };
  hooks.designPreset = record_->PresetID;
  mdlLinks::RunCompanion(which, mdlLinks::CurrentPlaces(), hooks);
}

// Only the four companion items of the function submenu are passed on to be hidden.
void frmMain::hideMissingCompanions() {
  mdlLinks::HideMissingCompanions({mnuRun_PLGC, mnuRun_Font, mnuRun_Rec, mnuRun_XXX}, mdlLinks::CurrentPlaces());
}

void frmMain::mnuRun_PLGC_Click() { runCompanion(mdlLinks::Companion::Kavrel); }
void frmMain::mnuRun_Font_Click() { runCompanion(mdlLinks::Companion::Glyphane); }
void frmMain::mnuRun_Rec_Click() { runCompanion(mdlLinks::Companion::Ferrund); }
void frmMain::mnuRun_XXX_Click() { runCompanion(mdlLinks::Companion::Xxx); }

// The new ID is stored first. ApplyMenuSettings then passes it to the engine and moves the mark,
// and only then is the talk queued.
void frmMain::mnuSpeed_Click(int index) {
  record_->MsgSpeedID = static_cast<int16_t>(index);
  ApplyMenuSettings();
  queue_.PushOwnTalk(QString::fromUtf16(mdlMenuTexts::kSpeedTalk));
}

void frmMain::mnuAfterWait_Click(int index) {
  record_->WaitAfterSstpID = static_cast<int16_t>(index);
  ApplyMenuSettings();
  // AfterWaitMs is read only after ApplyMenuSettings has passed the new ID to ApplyPace.
  queue_.PushOwnTalk(mdlMenuTexts::AfterWaitTalk(engine_.State().AfterWaitMs));
}

// Index 0 ("隠れる") turns hiding on, and index 1 turns it off.
void frmMain::mnuHide_Click(int index) {
  record_->Hideing = index == 0;
  ApplyMenuSettings();
}

// The dialog is made once, parented to this window, and shown again on later clicks. The
// Qt::Dialog flag makes it a separate window rather than a child drawn inside the viewer.
void frmMain::mnuMainGhost_Click() {
  if (!selGhostDialog_) {
    selGhostDialog_ = new frmSelGhost(this);
    selGhostDialog_->setWindowFlag(Qt::Dialog);
  }
  selGhostDialog_->show();
  selGhostDialog_->raise();
}

// Also made only once. Its hooks let it change the talk mode and read the current play count each
// time it asks. activateWindow gives it the keyboard focus as well.
void frmMain::mnuCallDialog_Click() {
  if (!settingDialog_) {
    settingForm::Hooks hooks;
    hooks.reloadTalkmode = [](int16_t mode) { mdlShiori::SetTalkmode(mode); };
    hooks.playCount = [this] { return engine_.State().PlayCount; };
    settingDialog_ = new frmSetting(std::move(hooks), this);
    settingDialog_->setWindowFlag(Qt::Dialog);
  }
  settingDialog_->show();
  settingDialog_->raise();
  settingDialog_->activateWindow();
}

// Turns quiet mode over. When it is switched on while a script is not ready, the after-wait left
// is set to 200, and the caption shows how many scripts wait. The playback and clipboard items are
// shown only outside quiet mode, and read-next only inside it. A pending read-next is dropped in
// both directions.
void frmMain::mnuQuiet_Click() {
  const bool on = !mdlPlayState::QuietMode();
  mdlPlayState::SetQuietMode(on);
  mnuQuiet->setChecked(on);
  if (on) {
    if (mdlPlayState::PlayState() != mdlPlayState::kReady) engine_.State().AfterWaitLeft = 200;
    mnuQuiet->setText(mdlMenuTexts::QuietCaption(queue_.GetQueueCount()));
  } else {
    mnuQuiet->setText(QString::fromUtf16(mdlMenuTexts::kQuietCaption));
  }
  mnuPlayBack->setVisible(!on);
  mnuSendFromClipB->setVisible(!on);
  mnuReadNextItem->setVisible(on);
  mnuReadNextItem->setChecked(false);
  engine_.RequestReadNext(false);
}

// This request can only turn quiet mode on, never off.
void frmMain::QuietRequested() {
  if (!mdlPlayState::QuietMode()) mnuQuiet_Click();
}

// Toggles only when the wanted state differs, so repeated calls with the same value change
// nothing.
void frmMain::DilectQuiet(bool quiet) {
  if (quiet != mdlPlayState::QuietMode()) mnuQuiet_Click();
}

// Enabling writes the executable path and autostartHome_, which may be empty. The mark is re-read
// from the desktop entry rather than taken from `done`, so after a failure it still shows what is
// really there. The error text is then shown as a warning.
void frmMain::mnuAutostart_Click() {
  QString error;
  const bool done = autostart::IsEnabled() ? autostart::Disable(&error)
                                           : autostart::Enable(QCoreApplication::applicationFilePath(), autostartHome_, &error);
  mnuAutostart->setChecked(autostart::IsEnabled());
  if (!done) suiteBox::message(error, suiteBox::Icon::Warning);
}

// A running script is cut short with an after-wait of 1, and quiet mode is left through its own
// handler so its items are restored. The closing talk is queued with the play count. Only then is
// SSTP refused, so no later script is queued behind it.
void frmMain::mnuEnd_Click() {
  if (mdlPlayState::PlayState() == mdlPlayState::kRun) {
    engine_.State().AfterWaitLeft = 1;
    engine_.EndScript();
  }
  if (mdlPlayState::QuietMode()) mnuQuiet_Click();
  queue_.PushOwnTalk(mdlClockCheck::ClosingTalkNow(engine_.State().PlayCount));
  mdlSSTP::SetRefuseSstp(true);
}

// --- clicks ----------------------------------------------------------------------------------

void frmMain::SurfaceClick(bool menuWanted) {
  // A current script ending in "\M\e" is fast-forwarded on any click, even one asking for the
  // menu. This check comes first for that reason.
  const QString& script = engine_.State().CurrentScript;
  if (script.endsWith(QLatin1String("\\M\\e"))) {
    engine_.SetFastForward(true);
    return;
  }
  if (menuWanted) {
    menu->popup(QCursor::pos());
    return;
  }
  // A plain click is ignored while a script runs or waits. When it is ready, normal mode queues
  // the menu-call talk, and quiet mode opens the menu directly.
  const int16_t state = mdlPlayState::PlayState();
  if (state == mdlPlayState::kRun || state == mdlPlayState::kWait) return;
  if (!mdlPlayState::QuietMode()) {
    queue_.PushOwnTalk(mdlShiori::MenuCallTalk());
  } else {
    menu->popup(QCursor::pos());
  }
}

// Any button other than the left one opens the menu. A left click reads the next item only in
// quiet mode with ClickToNext set; otherwise it counts as a click on the ghost.
void frmMain::BackgroundClick(Qt::MouseButton button) {
  if (button != Qt::LeftButton) {
    SurfaceClick(true);
  } else if (mdlPlayState::QuietMode() && mdlSettings::GetSettings().ClickToNext) {
    mnuReadNextItem_Click();
  } else {
    SurfaceClick(false);
  }
}

// Needs the controls from buildControls, since every picture box here is dereferenced. The sakura
// surface speeds a running script only while it is held. The other surface dodges, the balloons
// act as the ghost, and balloon 0 also reports double clicks.
void frmMain::connectMouse() {
  // Sakura surface: held during a script it hurries the script on.
  connect(picSuf[0], &PictureBox::mousePressed, this, [this](Qt::MouseButton b, int, int) {
    if (mdlPlayState::PlayState() == mdlPlayState::kRun) {
      engine_.SetFastForward(true);
      picSuf[0]->setCursor(Qt::BusyCursor);
    } else {
      SurfaceClick(b != Qt::LeftButton);
    }
  });
  connect(picSuf[0], &PictureBox::mouseReleased, this, [this](Qt::MouseButton, int, int) {
    if (mdlPlayState::PlayState() == mdlPlayState::kRun) {
      // On release, fast-forward stays on only at speed index 5, where it is the normal pace.
      engine_.SetFastForward(mdlPlayState::MsgSpeedIndex() == 5);
      picSuf[0]->setCursor(Qt::PointingHandCursor);
    }
  });
  connect(picSuf[1], &PictureBox::mousePressed, this, [this](Qt::MouseButton, int, int) { Dodge(); });
  for (PictureBox* bal : picBal)
    connect(bal, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, int, int) { SurfaceClick(b != Qt::LeftButton); });
  connect(picBal[0], &PictureBox::doubleClicked, this, [this](Qt::MouseButton b, int, int) {
    if (b == Qt::LeftButton) engine_.BalloonDoubleClick();
  });
  // Of the logos, only picLogo[1] counts as background.
  for (PictureBox* p : {picWindow, picView, picBack, picLogo[1]})
    connect(p, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, int, int) { BackgroundClick(b); });
  // The labels offer no press signal, so their presses arrive through eventFilter.
  lblHeader->installEventFilter(this);
  lblFooter->installEventFilter(this);
  // The move bars drag the window as a title bar does; playback pauses meanwhile.
  for (PictureBox* bar : picMovebar) {
    connect(bar, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, int, int) {
      if (b != Qt::LeftButton) return;
      engine_.State().DragPause = true;
      dragging_ = true;
      // The offset from the cursor to the frame's corner is kept constant while dragging. With the
      // cursor at (500,300) and the frame at (400,250), the offset is (100,50). Moving the cursor
      // to (600,320) then moves the window to (500,270).
      dragOffset_ = QCursor::pos() - frameGeometry().topLeft();
    });
    connect(bar, &PictureBox::mouseMoved, this, [this](Qt::MouseButtons buttons, int, int) {
      if (dragging_ && (buttons & Qt::LeftButton)) move(QCursor::pos() - dragOffset_);
    });
    connect(bar, &PictureBox::mouseReleased, this, [this](Qt::MouseButton b, int, int) {
      if (b != Qt::LeftButton || !dragging_) return;
      dragging_ = false;
      // The position is stored only when the drag ends, not on each move.
      SetWindowPosiston();
    });
  }
}

// A press on either label is handled here and returns true, so the label itself never sees it. All
// other events go to the base class.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lblHeader || watched == lblFooter) && event->type() == QEvent::MouseButtonPress) {
    BackgroundClick(static_cast<QMouseEvent*>(event)->button());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- drops ---------------------------------------------------------------------------------

void frmMain::dragEnterEvent(QDragEnterEvent* e) {
  // A drag is accepted only when DroppedFiles finds files in it; otherwise the drop is refused.
  if (mdlGhostDrop::DroppedFiles(e->mimeData())) e->acceptProposedAction();
}

// The files are checked again because the drop may carry other data than the drag did. Holding
// Shift is passed to the installer as a flag. The busy hook pushes and pops the override cursor,
// so each "true" must be matched by a "false".
void frmMain::dropEvent(QDropEvent* e) {
  const auto files = mdlGhostDrop::DroppedFiles(e->mimeData());
  if (!files) return;
  e->acceptProposedAction();
  mdlGhostDrop::InstallHooks hooks;
  hooks.refreshFmo = [] { mdlFMO::RefreshFMO(); };
  hooks.clearSurfaceCache = [] { mdlSurface::LoadSurfaceSheet(QString(), true); };
  hooks.setBusyPointer = [](bool busy) {
    if (busy)
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
      QGuiApplication::restoreOverrideCursor();
  };
  const mdlGhostDrop::InstallResult done = mdlGhostDrop::InstallDroppedGhosts(*files, e->modifiers() & Qt::ShiftModifier, hooks);
  // The viewer's own save is no change of another program's.
  if (done.installed > 0 && listWatch_) listWatch_->remember();
}

// --- tray ------------------------------------------------------------------------------------

void frmMain::AddTrayIcon() {
  // Only one icon is made, and none at all when the desktop has no tray. A context activation
  // opens the menu like a right click, and every other activation acts as a left click.
  if (trayIcon || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayIcon = new QSystemTrayIcon(windowIcon(), this);
  trayIcon->setToolTip(mdlMenuTexts::TrayTooltip());
  connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    BackgroundClick(r == QSystemTrayIcon::Context ? Qt::RightButton : Qt::LeftButton);
  });
  trayIcon->show();
}

void frmMain::RemoveTrayIcon() {
  if (!trayIcon) return;
  trayIcon->hide();
  // deleteLater defers the deletion to the event loop, so this may run from the icon's own signal.
  // The pointer is nulled at once, so AddTrayIcon can make a new one.
  trayIcon->deleteLater();
  trayIcon = nullptr;
}
