/*
 * Holds a window for editing one FontRecord. font_ holds the record shown, unrecognised_ the file
 * lines kept for writing, and previewText_ the sample text. The constructor builds the controls
 * around DefaultFont, and Form_Load then fills the three font lists, reads FontFilePath() and
 * pushes the record into every control through refreshAll. A moved scrollbar rebuilds font_ from
 * all eight scrollbars with ApplySliders and writes the result back with setSliders. setSliders'
 * busy_ flag stops the scrollbars' own valueChanged signals from looping back. The buttons apply a
 * font name, change the sample, write, reload or reset to defaults.
 */
#include "frm_plfont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "glyphane/glyphane_icon.h"
#include "glyphane/preview.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"

using mdlPLfont::FontRecord;

namespace {

constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 140;

QString tr8(const char16_t* s) { return QString::fromUtf16(s); }

// Returns nullopt when the dialog is cancelled; an accepted empty field comes back as an empty
// string.
std::optional<QString> askText(QWidget* owner, const QString& prompt, const QString& title, const QString& text) {
  bool ok = false;
  const QString answer = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

}  // namespace

frmPLfont::frmPLfont(const QString& folder, QWidget* parent) : QWidget(parent), folder_(folder) {
  setWindowTitle(QStringLiteral("Glyphane"));
  setWindowIcon(GlyphaneIcon());
  font_ = mdlPLfont::DefaultFont();
  previewText_ = tr8(mdlPLfont::kDefaultPreviewText);
  // Command2_Click asks for the preview text through this function; by default it opens a
  // QInputDialog owned by this window.
  inputBox_ = [this](const QString& prompt, const QString& title, const QString& text) { return askText(this, prompt, title, text); };
  buildControls();
}

frmPLfont::frmPLfont(QWidget* parent) : frmPLfont(platform::suiteFolder(), parent) {}

// folder_ is joined to the file name without a separator, so it must already end in one.
QString frmPLfont::FontFilePath() const { return folder_ + QString::fromUtf16(mdlFont::kFontFileName); }

void frmPLfont::buildControls() {
  // The window's font is the full-width default; the controls speak in the proportional one.
  QFont windowFont(tr8(kGothicFont));
  windowFont.setPixelSize(pointsToPixels(9));
  QFont controlFont(tr8(kPGothicFont));
  controlFont.setPixelSize(pointsToPixels(9));
  setFont(controlFont);

  auto* root = new QVBoxLayout(this);
  // The window is as large as its controls and the header sample need: it grows with a large
  // sample size and gives the room back when the size comes down again.
  root->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout;
  root->addLayout(top);

  // valueChanged also fires when code calls setValue, which is why setSliders raises busy_. A page
  // step of 1 makes a click in the trough move by one unit.
  auto slider = [this](int i) {
    HScroll1[i] = new QScrollBar(Qt::Horizontal, this);
    const mdlPLfont::SliderRange r = mdlPLfont::Range(i);
    HScroll1[i]->setRange(r.min, r.max);
    HScroll1[i]->setPageStep(1);
    HScroll1[i]->setMinimumWidth(120);
    Label1[i] = new QLabel(this);
    Label1[i]->setMinimumWidth(24);
    Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(HScroll1[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
  };
  for (int i = 0; i < mdlPLfont::kSliderCount; ++i) slider(i);

  // NoInsert keeps typed names out of the list. The not-installed label starts hidden, and
  // showInstalled decides later whether it shows.
  auto fontRow = [this](QGridLayout* grid, QComboBox*& combo, QPushButton*& apply, QLabel*& missing) {
    combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(160);
    apply = new QPushButton(tr8(u"適用"), this);
    grid->addWidget(combo, 0, 0, 1, 2);
    grid->addWidget(apply, 0, 2);
    missing = new QLabel(tr8(mdlPLfont::kNotInstalled), this);
    missing->setStyleSheet(QStringLiteral("QLabel { color: #b00020; }"));
    missing->hide();
    grid->addWidget(missing, 1, 0, 1, 3);
  };
  // Row 1 of each group is the note under its font list.
  auto sliderRow = [this](QGridLayout* grid, int row, const QString& caption, int i) {
    // For example, the size slider, passed row 1, lands on grid row 2. The narrow group's sliders
    // fill rows 2 to 4, which leaves row 5 for Check2.
    ++row;
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(HScroll1[i], row, 1);
    grid->addWidget(Label1[i], row, 2);
  };

  auto* wide = new QGroupBox(tr8(u"全角フォント設定"), this);
  auto* wideGrid = new QGridLayout(wide);
  fontRow(wideGrid, Combo1, Command1, lblNotInstalled[0]);
  sliderRow(wideGrid, 1, tr8(u"フォントサイズ"), mdlPLfont::kSize);
  sliderRow(wideGrid, 2, tr8(u"幅"), mdlPLfont::kWidth);
  sliderRow(wideGrid, 3, tr8(u"高さ"), mdlPLfont::kHeight);
  sliderRow(wideGrid, 4, tr8(u"位置（横）"), mdlPLfont::kLeft);
  sliderRow(wideGrid, 5, tr8(u"位置（縦）"), mdlPLfont::kTop);
  top->addWidget(wide);

  auto* narrow = new QGroupBox(tr8(u"半角フォント設定"), this);
  auto* narrowGrid = new QGridLayout(narrow);
  fontRow(narrowGrid, Combo2, Command4, lblNotInstalled[1]);
  sliderRow(narrowGrid, 1, tr8(u"フォントサイズ"), mdlPLfont::kNarrowSize);
  sliderRow(narrowGrid, 2, tr8(u"位置（横）"), mdlPLfont::kNarrowLeft);
  sliderRow(narrowGrid, 3, tr8(u"位置（縦）"), mdlPLfont::kNarrowTop);
  Check2 = new QCheckBox(tr8(u"２バイト扱い"), this);
  narrowGrid->addWidget(Check2, 5, 0, 1, 3);
  narrowGrid->setRowStretch(6, 1);
  top->addWidget(narrow);

  auto* header = new QGroupBox(tr8(u"ヘッダ文字列設定"), this);
  auto* headerGrid = new QGridLayout(header);
  fontRow(headerGrid, Combo3, Command7, lblNotInstalled[2]);
  Label_head = new QLabel(tr8(u"Pelorin - PLたん,うにゅうモドキ"), this);
  // Row 2 sits under the list's note. This label's font follows the header name and the Size
  // value, through setHeaderFont.
  headerGrid->addWidget(Label_head, 2, 0, 1, 3);
  root->addWidget(header);

  auto* options = new QHBoxLayout;
  Check3 = new QCheckBox(tr8(u"フォントサイズ変更時全て変更"), this);
  Check1 = new QCheckBox(tr8(u"グリッド"), this);
  options->addWidget(Check3);
  options->addWidget(Check1);
  options->addStretch(1);
  root->addLayout(options);

  auto* bottom = new QHBoxLayout;
  Picture1 = new PictureBox(this);
  Picture1->setBorder(true);
  Picture1->setFont(windowFont);
  Picture1->setFixedSize(kPreviewWidth, kPreviewHeight);
  bottom->addWidget(Picture1);
  auto* buttons = new QVBoxLayout;
  Command2 = new QPushButton(tr8(u"文字列を変更"), this);
  Command3 = new QPushButton(tr8(u"ファイル書出・更新"), this);
  Command5 = new QPushButton(tr8(u"リロード"), this);
  Command6 = new QPushButton(tr8(u"デフォ適用"), this);
  for (QPushButton* b : {Command2, Command3, Command5, Command6}) buttons->addWidget(b);
  buttons->addStretch(1);
  bottom->addLayout(buttons);
  root->addLayout(bottom);

  connect(Command1, &QPushButton::clicked, this, &frmPLfont::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmPLfont::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &frmPLfont::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &frmPLfont::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &frmPLfont::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &frmPLfont::Command6_Click);
  connect(Command7, &QPushButton::clicked, this, &frmPLfont::Command7_Click);
  // clicked fires only on the user's click, not on setChecked, so setSliders setting Check2 does
  // not run Check2_Click.
  connect(Check1, &QCheckBox::clicked, this, &frmPLfont::Check1_Click);
  connect(Check2, &QCheckBox::clicked, this, &frmPLfont::Check2_Click);
}

void frmPLfont::Form_Load() {
  const QStringList names = mdlPLfont::InstalledFontNames();
  for (QComboBox* list : {Combo1, Combo2, Combo3}) {
    // Cleared first, so a repeated Form_Load does not list the names twice.
    list->clear();
    list->addItems(names);
  }
  readFile();
  refreshAll();
}

void frmPLfont::readFile() {
  mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(FontFilePath());
  // Replaced on every read; an unreadable file leaves it empty, so a later write carries no
  // unknown lines.
  unrecognised_ = c.unrecognisedLines;
  // A font missing here is still the user's choice for the viewer's desktop: the file's names
  // and values stay, so that writing changes only what the user changed.
  font_ = c.readable ? c.font : mdlPLfont::DefaultFont();
}

void frmPLfont::showInstalled() {
  const QString names[3] = {font_.FontName, font_.NarrowFontName, font_.HeaderFontName};
  for (int i = 0; i < 3; ++i) {
    // An empty name is never flagged; the tooltip names the font that is missing.
    const bool missing = !names[i].isEmpty() && !mdlPLfont::FontCanBeSet(names[i]);
    lblNotInstalled[i]->setVisible(missing);
    lblNotInstalled[i]->setToolTip(missing ? names[i] : QString());
  }
}

void frmPLfont::refreshAll() {
  // setEditText shows a name even when the list does not contain it.
  Combo1->setEditText(font_.FontName);
  Combo2->setEditText(font_.NarrowFontName);
  Combo3->setEditText(font_.HeaderFontName);
  showInstalled();
  setHeaderFont();
  drawPreview();
  setSliders();
}

void frmPLfont::setSliders() {
  // Without busy_, each setValue below would run HScroll1_Change with the bars half updated,
  // mixing new and old values. A record value beyond a bar's range puts the bar at its end, while
  // the label keeps the record's number.
  busy_ = true;
  const mdlPLfont::SliderValues v = mdlPLfont::SliderValuesOf(font_);
  for (int i = 0; i < mdlPLfont::kSliderCount; ++i) {
    HScroll1[i]->setValue(v[i]);
    Label1[i]->setText(mdlPLfont::LabelText(font_, i));
  }
  Check2->setChecked(font_.Narrow2Wide);
  busy_ = false;
}

void frmPLfont::drawPreview() { mdlPreview::DrawPreview(*Picture1, previewText_, font_, Check1->isChecked()); }

void frmPLfont::setHeaderFont() {
  QFont f = Label_head->font();
  f.setFamily(font_.HeaderFontName);
  // Size comes from the 8..36 slider. With the fixed-size layout, the window grows and shrinks
  // with this label.
  f.setPointSize(font_.Size);
  Label_head->setFont(f);
}

void frmPLfont::applyFont(QComboBox* list, QString FontRecord::*field) {
  const QString name = list->currentText();
  // A name that cannot be set resets the whole record, metrics included, not just that one name.
  if (!mdlPLfont::FontCanBeSet(name)) {
    // Back to what the window can always show, on every control, so nothing stale remains.
    font_ = mdlPLfont::DefaultFont();
    refreshAll();
    return;
  }
  // Otherwise only the chosen field changes. The header name refreshes only the header label; the
  // other two names redraw the preview.
  font_.*field = name;
  showInstalled();
  if (field == &FontRecord::HeaderFontName) setHeaderFont();
  else drawPreview();
}

void frmPLfont::Command1_Click() { applyFont(Combo1, &FontRecord::FontName); }
void frmPLfont::Command4_Click() { applyFont(Combo2, &FontRecord::NarrowFontName); }
void frmPLfont::Command7_Click() { applyFont(Combo3, &FontRecord::HeaderFontName); }

void frmPLfont::Command2_Click() {
  const std::optional<QString> answer = inputBox_(tr8(u"てきとうに"), tr8(u"文字変更"), previewText_);
  // Cancelling or giving an empty answer keeps the old text; the preview is redrawn either way.
  if (answer && !answer->isEmpty()) previewText_ = *answer;
  drawPreview();
}

void frmPLfont::Command3_Click() {
  // Writes font_ together with the kept unknown lines. On failure the message names the path, and
  // nothing in the window changes.
  if (!mdlPLfont::WriteFontFile(FontFilePath(), font_, unrecognised_)) {
    suiteBox::message(tr8(u"myfont.txtを書き出せませんでした。\n") + FontFilePath(), suiteBox::Icon::Critical);
    return;
  }
  suiteBox::message(mdlPLfont::WrittenMessage(folder_));
}

void frmPLfont::Command5_Click() {
  // Changes not written yet are lost: the record comes back from the file.
  readFile();
  refreshAll();
}

void frmPLfont::Command6_Click() {
  // unrecognised_ stays as it is, so a write after this still carries the file's unknown lines.
  font_ = mdlPLfont::DefaultFont();
  refreshAll();
}

void frmPLfont::HScroll1_Change(int index) {
  if (busy_) return;
  mdlPLfont::SliderValues v{};
  // All eight bars are read, not only the moved one, and setSliders then writes back what
  // ApplySliders derived. For example, moving size to 12 with Check3 ticked sets the width and
  // height bars to 7 and 8, labelled 14 and 16.
  for (int i = 0; i < mdlPLfont::kSliderCount; ++i) v[i] = HScroll1[i]->value();
  font_ = mdlPLfont::ApplySliders(font_, v, index, Check3->isChecked());
  setSliders();
  drawPreview();
  setHeaderFont();
}

// The grid flag is read from Check1 at draw time, so only a redraw is needed.
void frmPLfont::Check1_Click() { drawPreview(); }

void frmPLfont::Check2_Click() {
  // Only the record and the preview change; the scrollbars and labels stay as they were.
  font_.Narrow2Wide = Check2->isChecked();
  drawPreview();
}
