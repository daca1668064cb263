/*
 * The song player's main window: a compact strip of transport buttons, file label, time bar and
 * ghost choice, which expands to show one of five panels at a time. The panels are playlist, click
 * recording, options, script lines and song text. The window holds no playback logic of its own:
 * buttons call SongPlayer, and SongPlayer's signals for state, song, position, seek, line and
 * playlist drive what is shown. TimeBar and ClickPad turn mouse input into signals. Form_Load
 * fills the controls from the settings and the playlist file, and closing runs Form_Unload, which
 * saves both.
 */
#include "melodane/frm_main.h"

#include "melodane/frm_dir_opt.h"
#include "melodane/mdl_player.h"
#include "melodane/mdl_setting.h"
#include "melodane/mdl_song.h"
#include "melodane/melodane_icon.h"
#include "platform/screen.h"
#include "platform/suite_folder.h"
#include "shared/datapath.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "shared/text.h"
#include "shared/version.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The fixed window width from which panels and rows are laid out.
constexpr int kWidth = 330;

// Buttons and check boxes take focus only through Tab, so clicking them does not pull keyboard
// focus away from where it was.
QPushButton* button(QWidget* parent, const QString& caption, QRect at) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(at);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

QCheckBox* checkBox(QWidget* parent, const QString& caption, QRect at) {
  auto* c = new QCheckBox(caption, parent);
  c->setGeometry(at);
  c->setFocusPolicy(Qt::TabFocus);
  return c;
}

// Every view panel uses this same rectangle below the option row, and optView_Click shows one of
// them at a time.
QFrame* panel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setGeometry(4, 96, kWidth - 8, 166);
  f->setFrameShape(QFrame::StyledPanel);
  return f;
}

}  // namespace

// ---- TimeBar ----

TimeBar::TimeBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

// A negative value hides the fill; paintEvent clamps any other value to 0..kUnits.
void TimeBar::setLineEnd(double units) {
  lineEnd_ = units;
  update();
}

// Maps a pixel x onto the bar's unit scale, rounded and clamped, so drags past either end give 0
// or kUnits, and x = width / 2 gives half of kUnits. A zero width gives 0 instead of dividing by
// zero.
int TimeBar::unitsAt(int x) const {
  if (width() <= 0) return 0;
  return std::clamp(static_cast<int>(std::lround(static_cast<double>(x) * kUnits / width())), 0, kUnits);
}

void TimeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (lineEnd_ < 0) return;
  // The fill covers the inner width between the 1-pixel border, in proportion to lineEnd_.
  const int end = static_cast<int>(std::clamp(lineEnd_, 0.0, double(kUnits)) * (width() - 2) / kUnits);
  p.fillRect(QRect(1, 1, end, height() - 2), palette().color(QPalette::Highlight));
}

void TimeBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Q_EMIT pressed(unitsAt(e->position().toPoint().x()));
}
void TimeBar::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) Q_EMIT moved(unitsAt(e->position().toPoint().x()));
}
void TimeBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Q_EMIT released(unitsAt(e->position().toPoint().x()));
}

// ---- ClickPad ----

void ClickPad::mousePressEvent(QMouseEvent* e) {
  // A left click records a mark and a right click a wait, through the connections made in
  // buildControls.
  if (e->button() == Qt::LeftButton) Q_EMIT leftClicked();
  if (e->button() == Qt::RightButton) Q_EMIT rightClicked();
}
void ClickPad::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Q_EMIT rightClicked();
}

// ---- frmMain ----

frmMain::frmMain(SongPlayer& player, QWidget* parent) : QWidget(parent), player_(player) {
  setWindowIcon(MelodaneIcon());
  setAcceptDrops(true);
  // The controls must exist before connectPlayer wires them to the player.
  buildControls();
  connectPlayer();
  startFolder_ = platform::suiteFolder();
}

frmMain::~frmMain() = default;

void frmMain::buildControls() {
  QFont small = font();
  small.setPointSize(9);
  setFont(small);
  setFixedWidth(kWidth);

  cmdFileSelect = button(this, QStringLiteral("選"), QRect(4, 4, 24, 22));
  cmdPlayStop = button(this, QString(), QRect(30, 4, 26, 22));
  cmdPW = button(this, QString(), QRect(58, 4, 26, 22));
  cmdFF = button(this, QString(), QRect(86, 4, 26, 22));
  chkPause = button(this, QString(), QRect(114, 4, 26, 22));
  // Checkable; its checked state follows the player's paused state through chkPause_Click and
  // showState.
  chkPause->setCheckable(true);
  cmdPlayStop->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  cmdPlayStop->setAccessibleName(QStringLiteral("4"));
  cmdPW->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
  cmdFF->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
  chkPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  lblFile = new QLabel(QStringLiteral("―"), this);
  lblFile->setGeometry(146, 4, kWidth - 146 - 30, 22);
  checkOpen = button(this, QStringLiteral("▼"), QRect(kWidth - 28, 4, 24, 22));
  checkOpen->setCheckable(true);

  picTimeBar = new TimeBar(this);
  picTimeBar->setGeometry(4, 30, kWidth - 100, 12);
  lblTime = new QLabel(QStringLiteral("0:00/0:00"), this);
  lblTime->setGeometry(kWidth - 92, 27, 88, 18);
  lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The error label takes the time bar's place, and showSong shows one or the other.
  lblMediaError = new QLabel(this);
  lblMediaError->setGeometry(4, 27, kWidth - 100, 18);
  lblMediaError->setStyleSheet(QStringLiteral("QLabel { color: #b00020; }"));
  lblMediaError->hide();

  cmbGhost = new QComboBox(this);
  // Editable so that a ghost can be typed in; every text change reaches the player through
  // currentTextChanged.
  cmbGhost->setEditable(true);
  cmbGhost->setGeometry(4, 46, 190, 20);
  cmdGhostRefresh = button(this, QStringLiteral("更新"), QRect(196, 46, 40, 20));
  chackSakura = checkBox(this, QStringLiteral("歌う"), QRect(242, 46, 80, 20));
  chackSakura->setChecked(true);

  for (int i = 0; i < 2; ++i) {
    lineSep[i] = new QFrame(this);
    lineSep[i]->setFrameShape(QFrame::HLine);
    lineSep[i]->setFrameShadow(QFrame::Sunken);
    lineSep[i]->setGeometry(0, i == 0 ? 68 : 264, kWidth, 2);
  }
  const QStringList views = {QStringLiteral("PlayList"), QStringLiteral("ClickRec"), QStringLiteral("Option"), QStringLiteral("Script"),
                             QStringLiteral("Song")};
  // The five options share one row: each as wide as its mark and caption need, and the room
  // left spread between them, so that the last one still fits with a wide font.
  std::array<int, 5> widths{};
  int used = 0;
  for (int i = 0; i < 5; ++i) {
    optView[i] = new QRadioButton(views[i], this);
    QStyleOptionButton opt;
    opt.initFrom(optView[i]);
    opt.rect = QRect(0, 0, kWidth, 20);
    const int captionAt = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, optView[i]).left();
    // Takes the narrower of the size hint and the caption's left edge plus its text advance plus
    // 2.
    widths[i] = std::min(optView[i]->sizeHint().width(), captionAt + optView[i]->fontMetrics().horizontalAdvance(views[i]) + 2);
    used += widths[i];
  }
  // Spreads the spare width over the four gaps, at most 8 pixels each and never negative: if the
  // five need 280 pixels, (322 - 280) / 4 = 10 is cut to 8, and if they need 310, each gap is 3.
  const int gap = std::clamp((kWidth - 8 - used) / 4, 0, 8);
  int x = 4;
  for (int i = 0; i < 5; ++i) {
    optView[i]->setGeometry(x, 72, widths[i], 20);
    x += widths[i] + gap;
    optView[i]->setFocusPolicy(Qt::TabFocus);
    connect(optView[i], &QRadioButton::clicked, this, [this, i] { optView_Click(i); });
  }

  framePL = panel(this);
  listPlayList = new QListWidget(framePL);
  listPlayList->setGeometry(4, 4, kWidth - 8 - 80, 158);
  cmdAddList = button(framePL, QStringLiteral("追加"), QRect(kWidth - 80, 4, 68, 22));
  cmdDelList = button(framePL, QStringLiteral("削除"), QRect(kWidth - 80, 30, 68, 22));
  cmdUpList = button(framePL, QStringLiteral("上へ"), QRect(kWidth - 80, 62, 68, 22));
  cmdDownList = button(framePL, QStringLiteral("下へ"), QRect(kWidth - 80, 88, 68, 22));
  chkPLRnd = checkBox(framePL, QStringLiteral("ﾗﾝﾀﾞﾑ"), QRect(kWidth - 80, 120, 70, 20));

  frameRec = panel(this);
  picRec = new ClickPad(frameRec);
  picRec->setGeometry(4, 4, 90, 100);
  picRec->setFrameShape(QFrame::Box);
  picRec->setAutoFillBackground(true);
  picRec->setCursor(Qt::CrossCursor);
  auto* hint = new QLabel(QStringLiteral("[z]Left / [x]Right / [c]Return"), frameRec);
  hint->setWordWrap(true);
  // As many lines as the font makes of it under the pad.
  hint->setGeometry(4, 106, 90, std::max(30, hint->heightForWidth(90)));
  txtRec = new QPlainTextEdit(frameRec);
  txtRec->setGeometry(98, 4, kWidth - 8 - 102, 130);
  cmdCR = button(frameRec, QStringLiteral("改行"), QRect(98, 138, 60, 22));
  cmdCopy = button(frameRec, QStringLiteral("コピー"), QRect(162, 138, 60, 22));
  cmdClear = button(frameRec, QStringLiteral("クリア"), QRect(226, 138, 60, 22));

  frameOpt = panel(this);
  cmdSetDir = button(frameOpt, QStringLiteral("歌詞ディレクトリ指定"), QRect(4, 4, 150, 22));
  chkShowSSTPDebug = checkBox(frameOpt, QStringLiteral("SSTP"), QRect(160, 4, 60, 22));
  chkQuiet = checkBox(frameOpt, QStringLiteral("再生中はAIトークさせない"), QRect(4, 30, 300, 20));
  chkCngSurface = checkBox(frameOpt, QStringLiteral("\\s[5]を\\s[25]に変換"), QRect(4, 52, 300, 20));
  chkIfghostOnFile = checkBox(frameOpt, QStringLiteral("歌詞カードのifGhostを優先する"), QRect(4, 74, 300, 20));
  frameOffset = new QGroupBox(QStringLiteral("SSTP送信タイミングの微調整"), frameOpt);
  frameOffset->setGeometry(4, 98, kWidth - 20, 62);
  hscLocalOffset = new QScrollBar(Qt::Horizontal, frameOffset);
  // The scroll bar counts offset steps, not milliseconds; hscLocalOffset_Change multiplies by
  // kOffsetStep for the label.
  hscLocalOffset->setRange(-mdlSetting::kOffsetSteps, mdlSetting::kOffsetSteps);
  hscLocalOffset->setPageStep(1);
  hscLocalOffset->setGeometry(8, 28, kWidth - 120, 18);
  lblLocalOffset = new QLabel(QStringLiteral("0"), frameOffset);
  lblLocalOffset->setGeometry(kWidth - 106, 26, 50, 22);
  lblLocalOffset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* unit = new QLabel(QStringLiteral("ms"), frameOffset);
  unit->setGeometry(kWidth - 52, 26, 24, 22);

  frameScriptList = panel(this);
  for (int i = 0; i < 7; ++i) {
    lblScript[i] = new QLabel(frameScriptList);
    lblScript[i]->setGeometry(8, 4 + i * 20, kWidth - 24, 18);
  }
  shapeCur = new QFrame(frameScriptList);
  shapeCur->setFrameShape(QFrame::Box);
  shapeCur->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #d04080; }"));
  shapeCur->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblCount = new QLabel(frameScriptList);
  lblCount->setGeometry(kWidth - 110, 144, 96, 18);
  lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  frameSong = panel(this);
  Label1 = new QLabel(QStringLiteral("---"), frameSong);
  Label1->setGeometry(6, 4, kWidth - 22, 156);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setWordWrap(true);

  // The version label sits at the top right of the options panel.
  lblVersion = new QLabel(frameOpt);
  lblVersion->setGeometry(kWidth - 130, 4, 118, 22);
  lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  connect(cmdFileSelect, &QPushButton::clicked, this, &frmMain::cmdFileSelect_Click);
  connect(cmdPlayStop, &QPushButton::clicked, this, &frmMain::cmdPlayStop_Click);
  connect(cmdPW, &QPushButton::clicked, this, &frmMain::cmdPW_Click);
  connect(cmdFF, &QPushButton::clicked, this, &frmMain::cmdFF_Click);
  connect(chkPause, &QPushButton::clicked, this, &frmMain::chkPause_Click);
  connect(checkOpen, &QPushButton::clicked, this, &frmMain::checkOpen_Click);
  connect(cmdGhostRefresh, &QPushButton::clicked, this, &frmMain::cmdGhostRefresh_Click);
  connect(cmdAddList, &QPushButton::clicked, this, &frmMain::cmdAddList_Click);
  connect(cmdDelList, &QPushButton::clicked, this, &frmMain::cmdDelList_Click);
  connect(cmdUpList, &QPushButton::clicked, this, &frmMain::cmdUpList_Click);
  connect(cmdDownList, &QPushButton::clicked, this, &frmMain::cmdDownList_Click);
  // A click selects the entry for the player; currentRowChanged also feeds SetCurrentEntry through
  // connectPlayer.
  connect(listPlayList, &QListWidget::itemClicked, this, [this] { listPlayList_Click(); });
  connect(picRec, &ClickPad::leftClicked, this, &frmMain::RecordMark);
  connect(picRec, &ClickPad::rightClicked, this, &frmMain::RecordWait);
  connect(cmdCR, &QPushButton::clicked, this, &frmMain::RecordReturn);
  connect(cmdCopy, &QPushButton::clicked, this, &frmMain::cmdCopy_Click);
  connect(cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
  connect(cmdSetDir, &QPushButton::clicked, this, &frmMain::cmdSetDir_Click);
  // These three boxes write their setting directly as well, while the player gets the same value
  // through feed below.
  connect(chkQuiet, &QCheckBox::clicked, this, [this] { mdlSetting::SetBeQuiet(chkQuiet->isChecked()); });
  connect(chkCngSurface, &QCheckBox::clicked, this, [this] { mdlSetting::SetChange6to25Ghost(chkCngSurface->isChecked()); });
  connect(chkIfghostOnFile, &QCheckBox::clicked, this, [this] { mdlSetting::SetIfGhostOnSong(chkIfghostOnFile->isChecked()); });
  connect(hscLocalOffset, &QScrollBar::valueChanged, this, &frmMain::hscLocalOffset_Change);
  connect(picTimeBar, &TimeBar::pressed, this, &frmMain::picTimeBar_MouseDown);
  connect(picTimeBar, &TimeBar::moved, this, &frmMain::picTimeBar_MouseMove);
  connect(picTimeBar, &TimeBar::released, this, &frmMain::picTimeBar_MouseUp);
}

void frmMain::connectPlayer() {
  // showPlaylist and showCurrentEntry block listPlayList's signals so that the player's own
  // updates do not echo back to it.
  connect(listPlayList, &QListWidget::currentRowChanged, &player_, &SongPlayer::SetCurrentEntry);
  connect(cmbGhost, &QComboBox::currentTextChanged, &player_, &SongPlayer::SetGhost);
  // The current values are pushed once now, because the connections only report later changes.
  player_.SetGhost(cmbGhost->currentText());
  player_.SetOffset(hscLocalOffset->value());
  // The boxes feed the player as they change and once now, so that it sends as they show.
  const auto feed = [this](QAbstractButton* box, void (SongPlayer::*set)(bool)) {
    connect(box, &QAbstractButton::toggled, &player_, set);
    (player_.*set)(box->isChecked());
  };
  feed(chackSakura, &SongPlayer::SetSinging);
  feed(chkIfghostOnFile, &SongPlayer::SetIfGhostOnFile);
  feed(chkCngSurface, &SongPlayer::SetChangeSurface);
  feed(chkQuiet, &SongPlayer::SetBeQuiet);
  feed(chkPLRnd, &SongPlayer::SetRandom);
  feed(checkOpen, &SongPlayer::SetStartsFromPlaylist);

  connect(&player_, &SongPlayer::stateChanged, this, &frmMain::showState);
  connect(&player_, &SongPlayer::songLoaded, this, &frmMain::showSong);
  // The title mark shows whether the song came from the playlist or was opened directly.
  connect(&player_, &SongPlayer::songChosen, this,
          [this](SongPlayer::Source source) { setMark(source == SongPlayer::Source::Playlist ? QStringLiteral("◆") : QStringLiteral("□")); });
  connect(&player_, &SongPlayer::positionChanged, this, &frmMain::showPosition);
  connect(&player_, &SongPlayer::seeked, this, &frmMain::showSeek);
  connect(&player_, &SongPlayer::lineDue, this, [this](int, const QString& script) { showLine(script); });
  connect(&player_, &SongPlayer::quietRequested, this, &frmMain::showQuiet);
  connect(&player_, &SongPlayer::playlistChanged, this, &frmMain::showPlaylist);
  connect(&player_, &SongPlayer::currentEntryChanged, this, &frmMain::showCurrentEntry);
  // Records the starting state so that the first showState can tell a fresh start from a resume.
  shownState_ = player_.state();
}

void frmMain::Form_Load(const QString& commandLine) {
  titleText_ = QStringLiteral("Melodane");
  titleMark_ = QStringLiteral("・");
  setWindowTitle(QStringLiteral("Melodane"));
  // Applies the expand button's current state to the window height and the separators.
  SetExpanded(checkOpen->isChecked());
  lblFile->setText(QStringLiteral("―"));
  lblTime->setText(QStringLiteral("0:00/0:00"));
  lengthText_ = mdlPlayer::TimeText(0);

  mdlSstpClient::ReadFMOEntries();
  fillGhostList();

  player_.SetPlaylist(mdlPlayer::ReadPlaylist(mdlPlayer::PlaylistPath()));
  mdlSong::ClearLyrics();
  ShowLyricsWindow();
  // The window starts on the playlist panel.
  optView[0]->setChecked(true);
  optView_Click(0);

  mdlSetting::Load();
  const mdlSetting::PlayerSettings s = mdlSetting::Get();
  // The settings hold numbers, and any value of 1 or more counts as on.
  chkIfghostOnFile->setChecked(s.ifGhostOnSong >= 1);
  chkQuiet->setChecked(s.BeQuiet >= 1);
  chkCngSurface->setChecked(s.Change6to25Ghost >= 1);
  {
    // Blocked so that setting the value does not fire the slot; the slot is called once
    // afterwards, whether or not the value changed, so the label and the player always get the
    // loaded offset.
    const QSignalBlocker block(hscLocalOffset);
    // The setting is in milliseconds and the bar in steps, so it is divided by kOffsetStep, and
    // the integer division drops any remainder.
    hscLocalOffset->setValue(s.BaseOffset / mdlSetting::kOffsetStep);
  }
  hscLocalOffset_Change();

  lblVersion->setText(QStringLiteral("Melodane Ver.%1.%2").arg(suiteVersion::Major()).arg(suiteVersion::Minor()));

  QString song = commandLine;
  // Quotes round the command-line path are stripped, and playback starts only if the song loads.
  song.remove(u'"');
  if (!song.isEmpty() && player_.LoadSong(song)) cmdPlayStop_Click();
}

void frmMain::Form_Unload() {
  player_.Close();
  // The playlist and settings are written on every close.
  mdlPlayer::WritePlaylist(mdlPlayer::PlaylistPath(), player_.Playlist());
  mdlSetting::Save();
}

void frmMain::closeEvent(QCloseEvent* e) {
  Form_Unload();
  e->accept();
}

void frmMain::fillGhostList() {
  cmbGhost->clear();
  // The list holds an empty entry, then one "name,kero" entry per FMO entry, then "*,*". Index 1
  // selects the first running ghost, or "*,*" when there is none.
  cmbGhost->addItem(QString());
  for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount(); ++i) {
    const mdlSstpClient::FMOEntry e = mdlSstpClient::GetFMOEntry(i);
    cmbGhost->addItem(e.Name + u',' + e.KeroName);
  }
  cmbGhost->addItem(QStringLiteral("*,*"));
  cmbGhost->setCurrentIndex(1);
}

void frmMain::cmdGhostRefresh_Click() {
  mdlSstpClient::ReadFMOEntries();
  fillGhostList();
}

void frmMain::showSong() {
  lblFile->setText(text::fileNameOf(player_.SongPath()));
  // The record box is reset to the lyrics path on a line of its own, the same header that
  // cmdClear_Click restores.
  txtRec->setPlainText(player_.LyricsPath() + u'\n');
  txtRec->moveCursor(QTextCursor::End);
  runningText_.clear();
  shownCount_ = 0;
  if (player_.LyricsLoaded())
    titleText_ = mdlSong::LyricsTitle() + (player_.ACappella() ? QStringLiteral("(アカペラ) - [Melodane]") : QStringLiteral(" - [Melodane]"));
  else
    titleText_ = QStringLiteral("Melodane  (歌詞無し)");
  ShowLyricsWindow();
  refreshCaption();
  chackSakura->setEnabled(player_.LyricsLoaded());
  lengthText_ = mdlPlayer::TimeText(player_.Length());
  lblTime->setText(QStringLiteral("0:00/") + lengthText_);
  picTimeBar->setLineEnd(0);
  // An a cappella song has no media, so a media error is ignored for it; otherwise an error
  // replaces the time bar with its message and tooltip.
  const QString why = player_.ACappella() ? QString() : player_.errorString();
  lblMediaError->setText(why);
  lblMediaError->setToolTip(why);
  lblMediaError->setVisible(!why.isEmpty());
  picTimeBar->setVisible(why.isEmpty());
}

void frmMain::refreshCaption() { setWindowTitle(titleMark_ + titleText_); }

void frmMain::setMark(const QString& mark) {
  titleMark_ = mark;
  refreshCaption();
}

// Stops from either the playing or the paused state, and plays otherwise.
void frmMain::cmdPlayStop_Click() {
  if (player_.Playing() || player_.Paused())
    player_.Stop();
  else
    player_.Play();
}

void frmMain::showState(SongPlayer::State state) {
  const SongPlayer::State before = shownState_;
  shownState_ = state;
  chkPause->setChecked(state == SongPlayer::State::Paused);
  if (state == SongPlayer::State::Playing) {
    cmdPlayStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    cmdPlayStop->setAccessibleName(QStringLiteral("<"));
    // A resumed song keeps what the running text shows.
    if (before == SongPlayer::State::Stopped) Label1->setText(QString());
  } else if (state == SongPlayer::State::Stopped) {
    // -1 empties the bar; the whole running text is shown at once and the time goes back to zero.
    picTimeBar->setLineEnd(-1);
    cmdPlayStop->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    cmdPlayStop->setAccessibleName(QStringLiteral("4"));
    refreshCaption();
    Label1->setText(runningText_);
    lblTime->setText(QStringLiteral("0:00/") + lengthText_);
  }
}

void frmMain::showPosition(int32_t position) {
  // On the Song panel each position tick reveals one more character, with a trailing space until
  // the text is complete: "abc" shows "a ", then "ab ", then "abc".
  if (optView[4]->isChecked() && shownCount_ < runningText_.size()) {
    ++shownCount_;
    Label1->setText(shownCount_ < runningText_.size() ? runningText_.left(shownCount_) + u' ' : runningText_);
  }
  // Adding 1 to both the position and the length keeps the ratio defined when the length is 0.
  picTimeBar->setLineEnd(300.0 * (double(position) + 1) / (double(player_.Length()) + 1));
  // While the bar is being dragged, the label keeps the target time instead.
  if (!seeking_) lblTime->setText(mdlPlayer::TimeText(position) + u'/' + lengthText_);
}

void frmMain::showLine(const QString& script) {
  ShowLyricsWindow();
  // With the SSTP box checked, the panel shows the last request sent instead of the line's display
  // text.
  runningText_ = chkShowSSTPDebug->isChecked() ? mdlSstpClient::LastRequestSummary()
                                               : mdlSong::ToDisplayText(script, -1, QStringLiteral("\r\n\r\n"));
  shownCount_ = 0;
}

void frmMain::showQuiet() {
  // Quiet requests only show up when the SSTP box is checked.
  if (!chkShowSSTPDebug->isChecked()) return;
  runningText_ = mdlSstpClient::LastRequestSummary();
  shownCount_ = 0;
}

void frmMain::chkPause_Click() {
  player_.SetPaused(chkPause->isChecked());
  // A song at its start is not paused: the box goes back.
  chkPause->setChecked(player_.Paused());
}

// Seeking needs a loaded song; while the button is held, the label previews the target time.
void frmMain::picTimeBar_MouseDown(int x) {
  if (player_.SongPath().isEmpty()) return;
  seeking_ = true;
  lblTime->setText(mdlPlayer::TimeText(mdlPlayer::BarPosition(x, player_.Length())));
}

void frmMain::picTimeBar_MouseMove(int x) {
  if (seeking_) lblTime->setText(mdlPlayer::TimeText(mdlPlayer::BarPosition(x, player_.Length())));
}

void frmMain::picTimeBar_MouseUp(int x) {
  // A release without an accepted press does nothing.
  if (!seeking_) return;
  seeking_ = false;
  player_.SeekTo(mdlPlayer::BarPosition(x, player_.Length()));
}

void frmMain::showSeek(int32_t position) {
  if (player_.LyricsLoaded()) ShowLyricsWindow();
  // Unlike showPosition, this uses the plain ratio and shows 0 when the length is zero.
  picTimeBar->setLineEnd(player_.Length() > 0 ? 300.0 * position / player_.Length() : 0);
}

void frmMain::cmdPW_Click() { player_.Previous(); }

void frmMain::cmdFF_Click() { player_.Next(); }

void frmMain::listPlayList_Click() { player_.SelectEntry(listPlayList->currentRow()); }

void frmMain::showPlaylist() {
  // Signals are blocked so that refilling the list does not send row changes to the player.
  const QSignalBlocker block(listPlayList);
  listPlayList->clear();
  for (const QString& p : player_.Playlist()) listPlayList->addItem(QStringLiteral("◆") + text::fileNameOf(p));
  listPlayList->setCurrentRow(player_.CurrentEntry());
}

void frmMain::showCurrentEntry(int entry) {
  const QSignalBlocker block(listPlayList);
  listPlayList->setCurrentRow(entry);
  // A negative entry also clears the selection highlight.
  if (entry < 0) listPlayList->clearSelection();
}

void frmMain::cmdAddList_Click() {
  if (player_.SongPath().isEmpty()) return;
  // AddToPlaylist fails for a song that is already listed.
  if (!player_.AddToPlaylist())
    suiteBox::message(QStringLiteral("既に登録されています。"), suiteBox::Icon::Critical, QStringLiteral("Melodane"));
}

void frmMain::cmdDelList_Click() { player_.RemoveEntry(); }

void frmMain::cmdUpList_Click() { player_.MoveEntry(-1); }

void frmMain::cmdDownList_Click() { player_.MoveEntry(1); }

bool frmMain::DropFiles(const QStringList& paths) {
  // Only the first path is opened, and the file dialog's start folder moves to it only if the open
  // succeeds.
  if (paths.isEmpty() || !player_.OpenFile(paths.first())) return false;
  startFolder_ = text::folderOf(paths.first());
  return true;
}

void frmMain::dragEnterEvent(QDragEnterEvent* e) {
  // Any drag carrying URLs is accepted here; dropEvent keeps only the local files.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) paths << u.toLocalFile();
  if (paths.isEmpty()) return;
  e->acceptProposedAction();
  DropFiles(paths);
}

void frmMain::cmdFileSelect_Click() {
  const QString media = QStringLiteral("Mediaファイル(*.mp3,*.wma) (*.mp3 *.wma *.ogg *.oga *.opus *.flac *.wav *.m4a)");
  const QString lyrics = QStringLiteral("伺か歌詞ファイル(*.txt)");
  // With an a cappella song, the lyrics filter comes first.
  const QStringList filters = player_.ACappella() ? QStringList{lyrics, media} : QStringList{media, lyrics};
  QString chosen;
  // When chooseFile is set, it is used instead of the file dialog.
  if (chooseFile) {
    chosen = chooseFile(QStringLiteral("再生ファイルの選択"), startFolder_, filters);
  } else {
    QFileDialog dialog(this, QStringLiteral("再生ファイルの選択"), startFolder_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().first();
  }
  if (chosen.isEmpty()) return;
  // The start folder follows the chosen file even if OpenFile then fails, unlike DropFiles.
  startFolder_ = text::folderOf(chosen);
  player_.OpenFile(chosen);
}

void frmMain::appendRec(const QString& s, bool newLine) {
  txtRec->moveCursor(QTextCursor::End);
  // New text always goes at the end; a mark starts a new line, while a wait continues the current
  // one.
  txtRec->insertPlainText(newLine ? u'\n' + s : s);
  txtRec->moveCursor(QTextCursor::End);
}

void frmMain::RecordMark() {
  lastMark_ = player_.Position();
  // The mark's time becomes the reference point for the next wait.
  appendRec(mdlPlayer::MarkTag(player_.Position()), true);
}

void frmMain::RecordWait() {
  // The wait covers the time since the last mark or wait, and the reference point then moves to
  // now.
  appendRec(mdlPlayer::WaitTag(player_.Position(), lastMark_), false);
  lastMark_ = player_.Position();
}

void frmMain::RecordReturn() { appendRec(QString(), true); }

// The text is copied with CRLF line endings.
void frmMain::cmdCopy_Click() { QApplication::clipboard()->setText(txtRec->toPlainText().replace(u'\n', QStringLiteral("\r\n"))); }

void frmMain::cmdClear_Click() {
  txtRec->setPlainText(player_.LyricsPath() + u'\n');
  txtRec->moveCursor(QTextCursor::End);
}

void frmMain::keyPressEvent(QKeyEvent* e) {
  // While the record panel is showing and the text box lacks focus, z, x and c act like the pad
  // and the line-break button; other keys go to the base handler.
  if (frameRec->isVisible() && !txtRec->hasFocus()) {
    switch (e->key()) {
      case Qt::Key_Z: RecordMark(); return;
      case Qt::Key_X: RecordWait(); return;
      case Qt::Key_C: RecordReturn(); return;
      default: break;
    }
  }
  QWidget::keyPressEvent(e);
}

void frmMain::SetExpanded(bool expanded) {
  checkOpen->setChecked(expanded);
  // The click handler is called directly because setChecked alone emits no clicked signal.
  checkOpen_Click();
}

void frmMain::checkOpen_Click() {
  const bool open = checkOpen->isChecked();
  for (QFrame* l : lineSep) l->setVisible(open);
  const int twips = open ? kExpandedTwips : kCompactTwips;
  // The height is given in twips and converted with the screen's twips per pixel, and both max(1,
  // ...) calls guard against zero.
  setFixedHeight(std::max(1, twips / std::max(1, platform::twipsPerPixelY())));
}

void frmMain::optView_Click(int index) {
  const std::array<QFrame*, 5> panels = {framePL, frameRec, frameOpt, frameScriptList, frameSong};
  for (int i = 0; i < 5; ++i) panels[i]->setVisible(i == index);
  // Checks the radio button when the call comes from code rather than a click.
  if (!optView[index]->isChecked()) optView[index]->setChecked(true);
}

void frmMain::hscLocalOffset_Change() {
  const int s = hscLocalOffset->value();
  mdlSetting::SetOffset(s);
  player_.SetOffset(s);
  // The label shows milliseconds with an explicit sign: a value of -3 shows "-" followed by 3 *
  // kOffsetStep.
  const QString sign = s > 0 ? QStringLiteral("+") : s < 0 ? QStringLiteral("-") : QString();
  lblLocalOffset->setText(sign + QString::number(std::abs(s * mdlSetting::kOffsetStep)));
}

void frmMain::cmdSetDir_Click() {
  // The dialog is created once and reused, and its showEvent reloads the slots each time it opens.
  if (!dirOpt_) dirOpt_ = new frmDirOpt(this);
  dirOpt_->exec();
}

void frmMain::ShowLyricsWindow() {
  const mdlSong::LyricsWindow w = mdlSong::LyricsWindowText();
  for (int i = 0; i < 7; ++i) lblScript[i]->setText(w.rows[i]);
  // The highlight frame is placed round the current row, a few pixels larger than that row's
  // label.
  const QRect cur = lblScript[mdlSong::LyricsWindow::kCurrentRow]->geometry();
  shapeCur->setGeometry(cur.adjusted(-4, -1, 2, 1));
  lblCount->setText(w.count);
}
