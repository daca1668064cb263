/*
 * Runs the viewer's main window: it builds the picture boxes and labels, drives the playback
 * engine from two timers (40 ms main tick, 5 ms precise talk timer) and carries out the engine's
 * requests through its slots. Form_Load must run once, in order, before requests are taken; it
 * ends by marking the state ready and starting the main timer. Layouts from mdlDesign are turned
 * into widget geometry by applyLayout, while the Placement adapter lets the window placer read and
 * move the window in twips. Ending goes through QuicklyEnd, which queues a quit talk, then
 * ShutdownViewer, which saves and exits the event loop; closeEvent follows those two flags.
 */
#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/ghosts/ghost_list_watch.h"
#include "pelorin/log/log_buf.h"
#include "pelorin/playback/balloon.h"
#include "pelorin/playback/builtin_art.h"
#include "pelorin/state/play_state.h"
#include "pelorin/playback/surface.h"
#include "pelorin/playback/window_position.h"
#include "pelorin/state/font_choice.h"
#include "pelorin/shell/app_art.h"
#include "pelorin/shell/menu_texts.h"
#include "pelorin/shell/pelorin_app.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/sstp/sstp_window.h"
#include "pelorin/talk/clock_check.h"
#include "pelorin/talk/shiori.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/ghost_list.h"

namespace {

QFont labelFont(const QString& name, int size) {
  // Falls back to the PGothic face when the named font is missing; the size is in points.
  QFont f(fontAvailable(name) ? name : QString::fromUtf16(kPGothicFont));
  f.setPixelSize(pointsToPixels(size));
  return f;
}

QSize screenPixels() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
  // Used when there is no primary screen.
  return QSize(1024, 768);
}

}  // namespace

// Converts between the placer's twips and this window's pixels: it multiplies on the way out and
// floors on the way back.
class frmMain::Placement final : public mdlWindowPos::PlacedWindow {
 public:
  explicit Placement(frmMain& w) : w_(w) {}
  QRect ScreenTwips() const override {
    const QSize s = screenPixels();
    // Only the primary screen's size is used, with its origin at 0, 0.
    return QRect(0, 0, s.width() * platform::twipsPerPixelX(), s.height() * platform::twipsPerPixelY());
  }
  QSize WindowSizeTwips() const override {
    const QRect f = w_.frameGeometry();
    return QSize(f.width() * platform::twipsPerPixelX(), f.height() * platform::twipsPerPixelY());
  }
  QPoint WindowPosTwips() const override {
    const QRect f = w_.frameGeometry();
    return QPoint(f.x() * platform::twipsPerPixelX(), f.y() * platform::twipsPerPixelY());
  }
  void MoveWindow(int32_t left, int32_t top) override {
    w_.move(static_cast<int>(std::floor(double(left) / platform::twipsPerPixelX())),
            static_cast<int>(std::floor(double(top) / platform::twipsPerPixelY())));
  }
  void MoveAndSize(int32_t left, int32_t top, int32_t width, int32_t height) override {
    const int tx = platform::twipsPerPixelX(), ty = platform::twipsPerPixelY();
    const QRect g = w_.geometry(), f = w_.frameGeometry();
    // The frame's thickness on each side, so that width and height, given as outer sizes, can be
    // turned into the client size resize() takes. For 4800 twips at 15 per pixel and frames of 4 +
    // 4, the client is 312 pixels wide; max keeps it at least 1.
    const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    w_.move(static_cast<int>(std::floor(double(left) / tx)), static_cast<int>(std::floor(double(top) / ty)));
    w_.resize(std::max(1, width / tx - frame.left() - frame.right()), std::max(1, height / ty - frame.top() - frame.bottom()));
  }
  void Repaint() override { w_.repaint(); }
  void ShowMoveBar1(bool on) override { w_.picMovebar[1]->setVisible(on); }
  void ShowLogo(bool on) override { w_.picLogo[1]->setVisible(on); }
  void ClearDragPause() override { w_.engine_.State().DragPause = false; }

 private:
  frmMain& w_;
};

frmMain::frmMain(QWidget* parent)
    : QWidget(parent), placement_(std::make_unique<Placement>(*this)), placer_(placement_.get()) {
  registerFontSubstitutions();
  setWindowTitle(QString());
  // The window is shown without taking focus from the active program.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAcceptDrops(true);
  buildControls();

  timeMainTimer = new QTimer(this);
  timeMainTimer->setInterval(40);
  connect(timeMainTimer, &QTimer::timeout, &engine_, &mdlPlayback::PlaybackEngine::MainTick);
  timeTalkTimer = new QTimer(this);
  timeTalkTimer->setInterval(5);
  timeTalkTimer->setTimerType(Qt::PreciseTimer);
  // The talk timer does not start here; the engine turns it on and off through talkTimerChanged
  // and SetTalkTimer.
  connect(timeTalkTimer, &QTimer::timeout, &engine_, &mdlPlayback::PlaybackEngine::TalkTimerTick);
  connectReports();

  for (int side = 0; side < 2; ++side) {
    // The balloon and surface modules keep these boxes for sides 0 and 1; the destructor sets them
    // back to null before the child widgets are deleted.
    mdlBalloon::Attach(side, picBal[side]);
    mdlSurface::Attach(side, picSuf[side]);
  }
  mdlSurface::InitSurfaceCache(mdlSettings::GetSettings().SurfaceBufferID);
}

frmMain::~frmMain() {
  // Does nothing if the program has already shut down, since shutDown_ is set on the first call.
  ShutdownViewer();
  for (int side = 0; side < 2; ++side) {
    mdlBalloon::Attach(side, nullptr);
    mdlSurface::Attach(side, nullptr);
  }
}

void frmMain::connectReports() {
  using mdlPlayback::PlaybackEngine;
  connect(&engine_, &PlaybackEngine::menuRequested, this, &frmMain::MenuRequested);
  connect(&engine_, &PlaybackEngine::quitRequested, this, &frmMain::QuitRequested);
  connect(&engine_, &PlaybackEngine::quietRequested, this, &frmMain::QuietRequested);
  connect(&engine_, &PlaybackEngine::headerChanged, this, &frmMain::SetHeader);
  connect(&engine_, &PlaybackEngine::footerChanged, this, &frmMain::SetFooter);
  connect(&engine_, &PlaybackEngine::queueCountChanged, this, &frmMain::SetQuietCaption);
  connect(&engine_, &PlaybackEngine::boostChanged, this, &frmMain::SetBoostFrame);
  connect(&engine_, &PlaybackEngine::urlSeen, this, &frmMain::RememberUrl);
  connect(&engine_, &PlaybackEngine::scriptStarting, this, &frmMain::ScriptStarting);
  connect(&engine_, &PlaybackEngine::readNextTaken, this, &frmMain::ReadNextTaken);
  connect(&engine_, &PlaybackEngine::talkTimerChanged, this, &frmMain::SetTalkTimer);
  // Both slots run after every main tick, the clock check first, in the order they were connected.
  connect(&engine_, &PlaybackEngine::mainTickDone, this, &frmMain::ClockCheck);
  connect(&engine_, &PlaybackEngine::mainTickDone, this, &frmMain::ReloadChangedList);
  connect(&sstp_, &mdlSSTP::SstpWindow::fmoChanged, this, &frmMain::reloadFMOatSSP);
  connect(&sstp_, &mdlSSTP::SstpWindow::endRequested, this, &frmMain::QuicklyEnd);
  connect(&sstp_, &mdlSSTP::SstpWindow::moved, this, &frmMain::SetWindowPosiston);
}

void frmMain::buildControls() {
  // Stacked bottom to top: the window's own drawing, the title-bar stand-in and the logo that
  // an empty window shows, the flash panel, and the view that covers them while it is shown.
  picWindow = new PictureBox(this);
  picWindow->setObjectName(QStringLiteral("picWindow"));
  picMovebar[1] = new PictureBox(this);
  picMovebar[1]->setObjectName(QStringLiteral("picMovebar1"));
  for (int i = 0; i < 3; ++i) {
    picLogo[i] = new PictureBox(this);
    picLogo[i]->setObjectName(QStringLiteral("picLogo%1").arg(i));
  }
  picBack = new PictureBox(this);
  picBack->setObjectName(QStringLiteral("picBack"));
  picBack->hide();
  picView = new PictureBox(this);
  picView->setObjectName(QStringLiteral("picView"));
  // The frame widget is a child of the view and is lowered below its siblings further down.
  ShapeView = new ShapeBox(picView);
  lblHeader = new QLabel(picView);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  lblHeader->setAutoFillBackground(true);
  lblHeader->setText(QStringLiteral(" Pelorin "));
  lblFooter = new QLabel(picView);
  lblFooter->setObjectName(QStringLiteral("lblFooter"));
  lblFooter->setAutoFillBackground(true);
  lblFooter->setText(QStringLiteral("0 Items"));
  for (int i = 0; i < 2; ++i) {
    picSuf[i] = new PictureBox(picView);
    picSuf[i]->setObjectName(QStringLiteral("picSuf%1").arg(i));
    picBal[i] = new PictureBox(picView);
    picBal[i]->setObjectName(QStringLiteral("picBal%1").arg(i));
    picBal[i]->setBorder(true);
  }
  picMovebar[0] = new PictureBox(picView);
  picMovebar[0]->setObjectName(QStringLiteral("picMovebar0"));
  picLogo[0]->hide();
  picLogo[2]->hide();
  const QImage logo = LogoImage();
  const QImage mask = LogoMask();
  for (int i : {0, 2}) {
    picLogo[i]->resize(logo.size());
    // picLogo[0] and picLogo[2] stay hidden and hold only the logo and its mask; placeLogo blends
    // them into the visible picLogo[1].
    picLogo[i]->image() = i == 0 ? logo : mask;
  }
  picLogo[1]->resize(logo.size());
  // The frame lies under the labels and pictures, as a drawn shape does.
  ShapeView->lower();

  buildMenu();
  connectMouse();
}

QString frmMain::programFolder() const { return platform::suiteFolder(); }

bool frmMain::InstallEndpoint(QString* error) {
  // The handler passes every incoming window message to the SSTP window, and is set before the
  // endpoint's state is checked.
  endpoint_.setHandler([this](const platform::WindowMessage& m) { return sstp_.SstpWndProc(m); });
  if (!endpoint_.isOpen()) {
    if (error) *error = endpoint_.error();
    return false;
  }
  sstp_.HookSstpWindow(endpoint_.handle());
  return true;
}

bool frmMain::Form_Load(mdlSettings::StartupSettings* startup, QString* error) {
  // Clears the pause interruption that ShutdownViewer sets.
  platform::interruptPauses(false);
  mdlPlayState::SetPlayState(mdlPlayState::kStart);
  // The endpoint's handle names this window to other programs from the first FMO entry on;
  // requests are taken only once it is installed near the end.
  if (!endpoint_.isOpen()) {
    if (error) *error = endpoint_.error();
    return false;
  }
  mdlFMO::SetMainWindow(Handle());
  mdlLogBuf::Install();
  startup_ = startup;
  // record_ points into the caller's startup object, so design-menu changes to it are what
  // saveSettings writes; the startup object must outlive the window.
  record_ = &startup->window;
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  mdlShiori::Randomize();
  mdlFMO::QuickPublish();

  // Always stays on top; frameless unless WindowMode is on. The flags are set before the first
  // show.
  Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint;
  if (!s.WindowMode) flags |= Qt::FramelessWindowHint;
  setWindowFlags(flags);
  ApplyMenuSettings();
  placer_.SetRecord(record_);
  // Placement starts with no dodge offset and counts as slid away.
  placer_.State().DodgeOffset = 0;
  placer_.State().SlidAway = true;
  design_ = mdlDesign::BuildNormalDesign(*record_);
  setWindowIcon(ProgramIcon());
  AddTrayIcon();

  queue_.SetUseSstpBuffer(s.UseSSTPBuffer);
  mdlFMO::HoldSakuraMutex(s.MakeSakuraMuteX);
  setWindowTitle(s.WindowMode ? QStringLiteral("Pelorin") : QString());

  mdlGhostList::LoadGhostList(pelorin::ghostListPath());
  listWatch_ = new GhostListWatch(this);
  listWatch_->watch(pelorin::ghostListPath());
  connect(listWatch_, &GhostListWatch::changed, this, [this] { listChanged_ = true; });
  ReloadSetting();

  mdlClockCheck::StartClock(startup->hoursSinceSave);
  lblFooter->setText(mdlMenuTexts::FooterText());
  SetInitialFonts();
  mdlSurface::InitSurfaceCache(s.SurfaceBufferID);
  ApplyDesign();
  ApplyColours();
  engine_.State().PlayCount = 0;

  // The design is applied again after show(), when frameGeometry, which ResizeWindow reads,
  // includes the real window frame.
  show();
  BringToTop();
  engine_.State().DragPause = false;
  SetWindowPosition(record_->WinLeft, record_->WinTop);
  ApplyDesign();
  repaint();

  hideMissingCompanions();
  // If this fails, the function returns before the boot talk is queued, the state becomes ready
  // and the main timer starts.
  if (!InstallEndpoint(error)) return false;
  bootTalk(startup->hoursSinceSave);

  mdlPlayState::SetPlayState(mdlPlayState::kReady);
  timeMainTimer->start();
  return true;
}

void frmMain::saveSettings() {
  // Nothing is saved before Form_Load or when no save path was given.
  if (startup_ && !startup_->savePath.isEmpty()) mdlSettings::SaveSettings(startup_->savePath, startup_->window);
}

void frmMain::ReloadSetting() {
  mdlFMO::RefreshFMO();
  mdlLinks::BuildLinkMenu(linkMenu_);
  mdlSSTP::LoadSenderActions(mdlSettings::GetSettings().SenderActions);
  mdlShiori::SetTalkmode(mdlSettings::GetSettings().Talkmode);
}

void frmMain::bootTalk(int32_t hoursSinceSave) { mdlClockCheck::QueueBootTalk(hoursSinceSave); }

void frmMain::ClockCheck() {
  const mdlClockCheck::ClockEvents events = mdlClockCheck::ClockCheck();
  if (events.newMinute) mdlFMO::OnMinuteChanged(*events.newMinute);
  // Settings are also saved on each new hour, not only at shutdown.
  if (events.newHour) saveSettings();
}

void frmMain::ReloadChangedList() {
  // The list watcher only raises the flag; the reload waits for a tick while the state is ready
  // and the program is not ending, and the flag stays set until then.
  if (!listChanged_ || ending_ || mdlPlayState::PlayState() != mdlPlayState::kReady) return;
  listChanged_ = false;
  mnuReload_Click();
}

void frmMain::reloadFMOatSSP() { mdlFMO::ReloadFMOatSSP(); }

void frmMain::QuicklyEnd() {
  if (mdlPlayState::PlayState() == mdlPlayState::kRun) {
    // A running script is cut off, with one wait left, so the quit talk can follow.
    engine_.State().AfterWaitLeft = 1;
    engine_.EndScript();
  }
  mdlPlayState::SetQuietMode(false);
  mnuQuiet->setChecked(false);
  queue_.PushOwnTalk(QStringLiteral("\\e\\-\\-"));
  // From here on, SSTP requests are refused; only the first call sets ending_.
  mdlSSTP::SetRefuseSstp(true);
  if (ending_) return;
  ending_ = true;
  // The quit talk ends the run once it plays; without running timers nothing would play it.
  if (!timeMainTimer->isActive()) QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void frmMain::SetWindowPosiston() {
  const QRect f = frameGeometry();
  // The window's current frame position, in twips, goes back through the placer.
  SetWindowPosition(f.x() * platform::twipsPerPixelX(), f.y() * platform::twipsPerPixelY());
}

void frmMain::ShutdownViewer() {
  if (shutDown_) return;
  shutDown_ = true;
  // A pause inside a script that is being cut off must not hold the end.
  platform::interruptPauses(true);
  timeMainTimer->stop();
  timeTalkTimer->stop();
  saveSettings();
  sstp_.UnhookSstpWindow();
  // The SSTP hook is removed before the endpoint closes.
  endpoint_.close();
  mdlFMO::ShutdownFMO();
  RemoveTrayIcon();
  // exit(), not quit(): quit() first asks the windows to close, and closing is what led here.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void frmMain::closeEvent(QCloseEvent* e) {
  // Closing winds the program down through its quit talk; the window goes with the run.
  if (!shutDown_ && !ending_) {
    e->ignore();
    QuicklyEnd();
    return;
  }
  if (!shutDown_) {
    e->ignore();
    return;
  }
  e->accept();
}

// --- design ----------------------------------------------------------------------------------

bool frmMain::FullWindowMode() const { return placer_.State().FullWindowMode; }
bool frmMain::SlidAway() const { return placer_.State().SlidAway; }

void frmMain::SetInitialFonts() {
  QFont gothic(QString::fromUtf16(kGothicFont));
  gothic.setPixelSize(pointsToPixels(9));
  setFont(gothic);
  picView->setDrawFont(gothic);
  for (int i = 0; i < 2; ++i) {
    picSuf[i]->setDrawFont(gothic);
    picBal[i]->setDrawFont(gothic);
  }
  const QFont header = labelFont(QString::fromUtf16(kPGothicFont), 9);
  lblHeader->setFont(header);
  lblFooter->setFont(header);
}

void frmMain::ApplyDesign() {
  bool ok = true;
  const mdlFont::FontRecord font = mdlFont::CurrentFont(*record_, programFolder(), &ok);
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  // The footer is sized first because the layout uses its width.
  lblFooter->adjustSize();
  layout_ = mdlDesign::ApplyDesign(design_, font, FullWindowMode(), s.WindowMode, *record_, lblFooter->width(), screenPixels());
  // The layout's design replaces design_, so the next build starts from it.
  design_ = layout_.design;
  applyLayout(layout_);
}

void frmMain::applyLayout(const mdlDesign::DesignLayout& L) {
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  const bool full = FullWindowMode();
  picView->cls();
  mdlBalloon::SetFrameMargin(L.design.FrameMargin);
  mdlBalloon::SetFont(L.font);
  for (int i = 0; i < 2; ++i) {
    mdlBalloon::SetGrid(i, L.design.BalloonCols[i], L.design.BalloonHalfLines[i]);
    picBal[i]->setBorder(L.balloonBorder);
    picBal[i]->setGeometry(L.picBal[i]);
    picSuf[i]->setGeometry(L.picSuf[i]);
    // Clears each balloon's text.
    mdlBalloon::DrawBalloonText(i, QString(), -1, -1);
  }
  mdlSurface::State().SurfaceScale = L.design.SurfaceScale;
  picView->setGeometry(L.picView);
  picMovebar[0]->setGeometry(L.picMovebar0);
  picMovebar[0]->setVisible(!full);
  ShapeView->setGeometry(L.ShapeView);
  applyFrameStyle();
  const QFont lf = labelFont(L.font.HeaderFontName, L.labelFontSize);
  for (QLabel* l : {lblHeader, lblFooter}) {
    l->setFont(lf);
    l->adjustSize();
  }
  lblHeader->setGeometry(L.lblHeaderLeft, L.lblHeaderTop, lblHeader->width(), L.lblHeaderHeight);
  // Right-aligned in the view: for a view 300 wide, margin 4 and footer 50, x is 246.
  lblFooter->setGeometry(L.picView.width() - L.lblFooterRightMargin - lblFooter->width(), L.lblFooterTop,
                         lblFooter->width(), L.lblFooterHeight);
  drawViewDecor();
  setWindowTitle(L.windowTitle);
  picBack->setGeometry(L.picBack);
  picBack->hide();
  picMovebar[1]->setGeometry(L.picMovebar1);
  picMovebar[1]->setVisible(L.picMovebar1Shown);
  // In full-window mode the layout gives the window's own rectangle; otherwise the placer sizes it
  // around the view.
  if (full) {
    const QRect r = L.windowRectFull;
    setGeometry(r);
    picWindow->setGeometry(0, 0, r.width(), r.height());
  } else {
    ResizeWindow();
    picWindow->setGeometry(0, 0, width(), height());
  }
  picWindow->cls();
  // The drawn border appears only on a frameless window or in full-window mode.
  if (!s.WindowMode || full) mdlDesign::DrawWindowBorder(picWindow->image(), Colours());
  picWindow->update();
  placeLogo(L.logoOffset.x(), L.logoOffset.y());
  engine_.UpdateQueueDisplay();
  mdlSurface::ShowSurface(0);
  mdlSurface::ShowSurface(1);
}

// What the layout prints into the view itself: the name plate, or the bars and bands of
// full-window mode.
void frmMain::drawViewDecor() {
  const mdlDesign::DesignLayout& L = layout_;
  // QRect::right() and bottom() are the last pixel inside, which is what fillBox takes as its far
  // corner.
  for (const QRect& r : L.blackBars) picView->fillBox(r.left(), r.top(), r.right(), r.bottom(), Qt::black);
  for (const QRect& r : L.bandFrames) picView->fillBox(r.left(), r.top(), r.right(), r.bottom(), Qt::black);
  for (const QRect& r : L.bandFills)
    picView->fillBox(r.left(), r.top(), r.right(), r.bottom(), QApplication::palette().color(QPalette::Base));
  if (L.namePlate) {
    // The name plate is printed in 12 pt, and the earlier font is put back so other text keeps its
    // size.
    const QFont before = picView->drawFont();
    QFont f = before;
    f.setPixelSize(pointsToPixels(12));
    picView->setDrawFont(f);
    picView->print(L.namePlatePos.x(), L.namePlatePos.y(), QStringLiteral("- Pelorin -"), Colours().FrameColor);
    picView->setDrawFont(before);
  }
}

void frmMain::placeLogo(int dx, int dy) {
  PictureBox* logo = picLogo[1];
  logo->move(mdlDesign::LogoPosition(size(), logo->size(), QPoint(dx, dy)));
  logo->setBackColor(Colours().windowBack);
  logo->cls();
  // The logo is drawn only where LogoDrawn accepts its position; otherwise the box stays cleared
  // to the window colour.
  if (mdlDesign::LogoDrawn(logo->pos())) {
    logo->blendOr(picLogo[2]->image());
    logo->blendAnd(picLogo[0]->image());
  }
}

void frmMain::ApplyColours() {
  mdlDesign::ApplyColours(mdlSettings::GetSettings().UseOSColor);
  const mdlDesign::Palette& pal = Colours();
  picWindow->setBackColor(pal.windowBack);
  picBack->setBackColor(pal.picBack);
  picView->setBackColor(pal.viewBack);
  picView->cls();
  drawViewDecor();
  for (QLabel* l : {lblHeader, lblFooter}) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, pal.viewBack);
    l->setPalette(p);
  }
  applyFrameStyle();
  for (int i = 0; i < 2; ++i) {
    picBal[i]->setBackColor(pal.balloonBack);
    picSuf[i]->setBackColor(pal.viewBack);
    picMovebar[i]->setBackColor(pal.moveBar);
    picMovebar[i]->cls();
    // A side whose balloon has ColorFlag set keeps its text colour; only the others get the
    // palette's colour.
    if (!mdlBalloon::State(i).ColorFlag) mdlBalloon::SetTextColor(i, pal.SideTextColor[i]);
  }
  picWindow->cls();
  mdlDesign::DrawWindowBorder(picWindow->image(), pal);
  picWindow->update();
}

// The frame and the labels' text: red and wider while over-boost plays, else the design's.
void frmMain::applyFrameStyle() {
  const QColor c = boostFrame_ ? QColor(255, 0, 0) : Colours().FrameColor;
  ShapeView->setBorderColor(c);
  // During boost the border is half the frame margin plus one, so a margin of 8 gives 5.
  ShapeView->setBorderWidth(boostFrame_ ? layout_.design.FrameMargin / 2 + 1 : layout_.ShapeBorderWidth);
  for (QLabel* l : {lblHeader, lblFooter}) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
  }
}

void frmMain::ResizeWindow() {
  const QSize frame = frameGeometry().size();
  const QSize outer = mdlWindowPos::OuterSizeForView(
      layout_.picView.size(), size(), QSize(frame.width() * platform::twipsPerPixelX(), frame.height() * platform::twipsPerPixelY()));
  placer_.ResizeWindow(outer.width(), outer.height());
}

void frmMain::SetWindowPosition(int32_t left, int32_t top) { placer_.SetWindowPosition(left, top); }

void frmMain::SlideWindow(bool show, bool animate) { placer_.SlideWindow(show, animate); }

void frmMain::Dodge() {
  // The window never dodges in full-window mode.
  if (!FullWindowMode()) placer_.Dodge();
}

void frmMain::SwitchActiveDesign(bool on) {
  // Asking for the state it already has does nothing. Turning on in full-window mode is refused
  // and leaves the flag off, so a later call can try again.
  if (on == activeDesignOn_) return;
  if (on) {
    if (FullWindowMode()) return;
    design_ = mdlDesign::BuildActiveDesign(*record_);
    ApplyDesign();
    activeDesignOn_ = true;
  } else {
    design_ = mdlDesign::BuildNormalDesign(*record_);
    ApplyDesign();
    activeDesignOn_ = false;
  }
}

void frmMain::afterDesignMenu(bool twice) {
  ApplyMenuSettings();
  design_ = mdlDesign::BuildNormalDesign(*record_);
  ApplyDesign();
  // Read before SetWindowPosition, so it reflects the state at the time of the click.
  const bool slid = SlidAway();
  SetWindowPosition(record_->WinLeft, record_->WinTop);
  // Only a preset change slides a hidden window back out of sight, with animation, from its saved
  // place.
  if (twice && slid) {
    placer_.MoveTo(record_->WinLeft, record_->WinTop);
    SlideWindow(false, true);
  }
}

void frmMain::mnuDesignPreset_Click(int index) {
  record_->PresetID = static_cast<int16_t>(index);
  afterDesignMenu(true);
}
void frmMain::mnuDesignCol_Click(int index) {
  record_->BalloonColsID = static_cast<int16_t>(index);
  afterDesignMenu(false);
}
void frmMain::mnuDesignHRow_Click(int index) {
  record_->BalloonRowsSakuraID = static_cast<int16_t>(index);
  afterDesignMenu(false);
}
void frmMain::mnuDesignURow_Click(int index) {
  record_->BalloonRowsUnyuID = static_cast<int16_t>(index);
  afterDesignMenu(false);
}
void frmMain::mnuDesignFont_Click(int index) {
  record_->FontSizeID = static_cast<int16_t>(index);
  afterDesignMenu(false);
}
void frmMain::mnuDesignFontOrg_Click() {
  // -1 selects the font's original size.
  record_->FontSizeID = -1;
  afterDesignMenu(false);
}
void frmMain::mnuDesignSuf_Click(int index) {
  record_->SufScaleID = static_cast<int16_t>(index);
  afterDesignMenu(false);
}
void frmMain::mnuDesignWideMode_Click(int index) {
  record_->WideMode = index == 1;
  afterDesignMenu(false);
}
void frmMain::mnuDesignMoveBar_Click(int index) {
  record_->ShowMoveBar = index == 0;
  afterDesignMenu(false);
}

void frmMain::mnuFullSizeMode_Click() {
  const bool on = !FullWindowMode();
  placer_.State().FullWindowMode = on;
  mnuFullSizeMode->setChecked(on);
  // Turning the mode off rebuilds the normal design and returns to the saved position; turning it
  // on drops the active design and lays out the current one.
  if (!on) {
    design_ = mdlDesign::BuildNormalDesign(*record_);
    ApplyDesign();
    SetWindowPosition(record_->WinLeft, record_->WinTop);
  } else {
    activeDesignOn_ = false;
    ApplyDesign();
  }
}

// --- the playback's view ---------------------------------------------------------------------

bool frmMain::ViewHidden() const { return picView->isHidden(); }

void frmMain::ShowView(bool shown) { picView->setVisible(shown); }

void frmMain::RepaintWindow() { repaint(); }

void frmMain::BringToTop() { raise(); }

void frmMain::SetHeader(const QString& caption, const QString& tooltip) {
  lblHeader->setText(caption);
  lblHeader->adjustSize();
  // The header is 48 pixels tall in full-window mode, and otherwise as high as the layout gives.
  lblHeader->resize(lblHeader->width(), FullWindowMode() ? 48 : layout_.lblHeaderHeight);
  // A null tooltip leaves the old one; an empty but non-null one clears it.
  if (!tooltip.isNull()) lblHeader->setToolTip(tooltip);
}

void frmMain::placeFooter() {
  lblFooter->adjustSize();
  lblFooter->setGeometry(picView->width() - layout_.lblFooterRightMargin - lblFooter->width(), layout_.lblFooterTop,
                         lblFooter->width(), layout_.lblFooterHeight);
}

void frmMain::SetFooter(const QString& text) {
  // An unchanged text skips the placement work.
  if (lblFooter->text() == text) return;
  lblFooter->setText(text);
  placeFooter();
}

void frmMain::SetQuietCaption(int queueCount) {
  // The menu caption shows the queue count only while quiet mode is on.
  if (mdlPlayState::QuietMode()) mnuQuiet->setText(mdlMenuTexts::QuietCaption(queueCount));
}

void frmMain::SetBoostFrame(bool on) {
  boostFrame_ = on;
  applyFrameStyle();
}

void frmMain::Flash() {
  picBack->show();
  picBack->raise();
  picBack->cls();
  // Lets the cleared panel appear on screen before the pulse is drawn.
  QCoreApplication::processEvents();
  mdlPlayback::DrawFlashPulse(*picBack);
  picBack->hide();
}

void frmMain::QuitRequested() { ShutdownViewer(); }

void frmMain::MenuRequested() {
  // Opens the menu 100 pixels left of side 0's balloon's right end, level with the top of side 1's
  // balloon.
  const QPoint at(picBal[0]->width() - 100, picBal[1]->mapTo(this, QPoint(0, 0)).y());
  menu->exec(mapToGlobal(at));
}

void frmMain::SetTalkTimer(bool on) {
  if (on)
    timeTalkTimer->start();
  else
    timeTalkTimer->stop();
}

void frmMain::SetSurfacePointer(bool busy) {
  // Only side 0 gets these pointers; SetDefaultPointers restores both.
  picSuf[0]->setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
  picBal[0]->setCursor(Qt::PointingHandCursor);
}

void frmMain::SetDefaultPointers() {
  picSuf[0]->unsetCursor();
  picBal[0]->unsetCursor();
}

// A replay keeps its place in the log until some other script plays.
void frmMain::ScriptStarting(bool replay) {
  // A replay only unchecks the menu item, keeping the count and its caption.
  if (replay) {
    mnuPlayBack->setChecked(false);
    return;
  }
  ResetReplayMenu();
}

void frmMain::ResetReplayMenu() {
  // Any other script resets the count, the caption and the engine's replay request.
  replayCount_ = 0;
  mnuPlayBack->setChecked(false);
  mnuPlayBack->setText(QStringLiteral(u"プレイバック"));
  engine_.RequestReplay(false);
}

void frmMain::ReadNextTaken() { mnuReadNextItem->setChecked(false); }
bool frmMain::HideAfterScript() const { return record_->Hideing; }

void frmMain::HideWindow(bool animate) {
  picView->hide();
  SlideWindow(false, animate);
}

// Any side other than 0 takes side 1's colour.
QColor frmMain::SideTextColor(int side) const { return Colours().SideTextColor[side == 0 ? 0 : 1]; }
QColor frmMain::HighlightColor() const { return Colours().HighlightColor; }
