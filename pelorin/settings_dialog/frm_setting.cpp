/*
 * Builds a four-page settings dialog whose page buttons switch a stacked widget, and moves
 * settings between its controls and a working copy of the settings record. On the first show after
 * construction or a frame close, Form_Load copies the stored settings into working_, and
 * RecordToControls fills the controls through controlValuesFor. Apply reads the controls back
 * through ControlsToRecord and recordFrom, stores the result, and reloads the controls from what
 * was stored. Sender actions are edited in senderActions_ and reach the stored settings only
 * through Apply or OK. Check boxes are registered by name in checks_, which carries their states
 * both ways.
 */
#include "frm_setting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "pelorin/sstp/mdl_sstp.h"
#include "platform/screen.h"
#include "shared/message_box.h"

namespace {

using namespace settingForm;

// The name becomes the box's object name and its key in checks_, through which RecordToControls
// and ControlsToRecord move every box's state.
struct CheckText {
  const char* name;
  const char16_t* caption;
  const char16_t* tip;
};

// checkText searches this table; every name makeCheck is called with must have an entry here.
const CheckText kCheckTexts[] = {
    {"chkUseSequentialSplite", u"サーフィスアニメーション", u"シーケンシャルスプライトを有効にします。PLGのアニメを無効にすることでPelorinの動作が軽くなります。"},
    {"chkUseOverBoost", u"オーバーブーストを使用する", u"SSTPバッファに24件溜まった時にブーストが発動し、以後のスクリプトを通常の三倍の速度で読み上げます。16件を下回った時に解除されます。"},
    {"chkShowAsChar", u"一文字ずつ確実に表示する", u"１文字再生するごとに再描画します。無効にすることで処理が軽くなりますが、「\\_qクイック\\c」のような表示即消去のスクリプトが読めなくなります。"},
    {"chkWaitOnSlow", u"表示が追いつかない時は諦める", u"重い環境では、再生速度(秒間20文字)を保つため、同時に3文字以上表示される事があります。これを有効にすると、再生速度より読みやすさを優先します。"},
    {"chkShowCur", u"カーソルを表示", u"演出用に再生カーソルが表示されます。無効にすれば若干処理が軽くなります。"},
    {"chkBrink", u"点滅", u"カーソルを点滅させます"},
    {"chkShowLeftByte", u"残りバイト数を表示", u"SSTPバッファに溜められたSSTPについて、残り件数だけでなくそのサイズの合計も表示します。無効にすると動作が軽くなります。"},
    {"chkShowDropShadow", u"ドロップシャドウ", u"フォントに影をつけます。「PLのカラーをOSに合わせている」時は利用できません。"},
    {"chkShowMarkUnkownGhost", u"不明なゴーストに「？」", u"存在しないゴーストをruzで再生する時に、スプライトイメージに「？」マークを表示します。"},
    {"chkShowMarkUnkownSurface", u"不明なサーフィスに「！」", u"存在しないサーフィスに「！」マークを表示します。"},
    {"chkShowSandStorm", u"すなあらし", u"非表示サーフィスを、「サハラ砂漠の砂嵐」で表現します。演出用です。"},
    {"chkFlashBeforeSSTP", u"再生前に閃く演出効果", u"SSTPの受信時に、ラインアートを表示します。演出ですが、いきなり再生がかかって読み落とす事があるときに使ってみてください。"},
    {"chkAnimeOnHide", u"隠れるときアニメーション", u"Pelorinが「隠れる」設定のとき、Pelorin本体の隠れる動作・現れる動作にモーションがつきます。無効にすると軽くなります。"},
    {"chkClickToNext", u"左クリックで「次行って」", u"サイレント（「黙ってて」）の時にPelorin左クリックで「次行って」が発動します"},
    {"chkHideViewOnUnhide", u"再生していない時ビューを隠す", u"Pelorinが「隠れない」設定のとき、非再生時にメインビューを隠します。無効にすると、最後に再生した状態のままで次のSSTPを待ちます。"},
    {"chkBreakAndQuiet", u"ブレイクと同時に黙る", u"SSTPBreakをしたときに、一旦サイレントモードにします。"},
    {"chkAlwaysTimeCritical", u"全てのスクリプトをタイムクリティカルとして再生", u"全てのスクリプトに\\tを付加し、次のSSTPに遮られないようにします。"},
    {"chkUseActiveDesign", u"マテリアスタイルを使用する", u"特定のスクリプトに対して、48×10のマテリアスタイルモードを使用します。Off状態ではSenderActのマテリアスタイルも適用されません。"},
    {"chkUseActiveDesignOnAA", u"AAを含むスクリプトはマテリアスタイルで再生", u"クイックセクション内に改行を持つスクリプトをアスキーアートと判断し、48×10で再生します。"},
    {"chkUseActiveDesignOnLongSSTP", u"　－－－　byte以上の長いSSTPはマテリアスタイルで再生", u"ある一定以上のサイズを持ったスクリプトを、48×10で再生します。"},
    {"chkKeepNomalFMO", u"FMO[Sakura]もキープ", u"特殊FMO名を使っているときにFMO[SAKURA]にもゴーストを登録します。"},
    {"chkUnsetFMOOfExistingGhost", u"「伺か」で既に起動中のゴーストは登録しない", u"他のSSTPサーバで起動しているゴーストをFMOに登録しません。これによりSSPのゴーストへのSSTPはSSP、それ以外はPelorinへ、といった振り分けができます。"},
    {"chkAutoRefrashFMO", u"10分ごとにFMOリフレッシュ", u"たまにFMOの内容が消える時に、これを防ぎます。"},
    {"chkFMOonSSP", u"SSP/CROWへ追っかけ更新", u"SSP・CROWがFMOを更新したときに、PelorinがFMOを更新します。MATERIAには対応していません。"},
    {"chkWindowMode", u"Viewウインドウを通常のウインドウとして起動する", u"ウインドウ操作系ツールを使用する際に、普通のウインドウとして扱えるようにPelorinを起動します。"},
    {"chkMakeSakuraMuteX", u"MuteX[Sakura]を取得する(MATERIA詐称)", u"Mutex[Sakura]を必要とするSSTPクライアントに対し、MATERIAを詐称します。"},
    {"chkUseSSTPBuffer", u"SSTPバッファを使用する", u"受信したSSTPをSSTPバッファ（キュー）に32個までストックします。無効にすると、通常のMATERIAと同じ受信→再生→受信のフローとなります。"},
    {"chkUseQuickBoot", u"クイックブート（起動直後にFMOを確保）", u"「起動時にゴーストを立たせていないと警告を発するSSTPクライアント」と同時に起動したときに、警告が出なくなります。"},
    {"chkUseOSColor", u"PLのカラーリングをOSのシステムに合わせる", u"OSのデザインカラーにPelorinの色を合わせます。"},
    {"chkShowMenu_WLG", u"静的Webリンク集にゴースト配布サイトを登録", u"各PLGから、ゴースト配布サイトのURLを拾い出しWebリンクに登録します。"},
    {"chkST_Ontime", u"時報・SSTP数カウント", u"時報・および、SSTP数が1000等に達した時のメッセージの有無。"},
    {"chkChangeDefaultSurface", u"サーフィス読替え", u"既知のいくつかのゴーストに対して、ruzで再生を行うときにサーフィス補正を行います。"},
    {"chkST_5min", u"五分前時報", u"５５分に時報前時報を流します。"},
    {"chkTaklBiorhythm", u"自動バイオリズム", u"起動したとき、日付が変わったときに今日のバイオリズムを報告"},
    {"chkExpertMode", u"PLエキスパートモード", u"エキスパートモードをONにすると、PLの様々な機能の設定が行えます。"},
};

struct BoxText {
  const char16_t* caption;
  const char16_t* tip;
};

// Entry k belongs to chkSenderAct[k] and to position k of the FlagBoxes the sender-action editor
// reads and writes.
const BoxText kSenderActTexts[kSenderActBoxes] = {
    {u"最優先で再生", u"再生キューに他のSSTPが溜まっていた場合、これを先に再生します。ただし、「最優先」トークは連続で受信すると前の方は破棄されてしまいます。"},
    {u"サーフィス初期化を行わない", u"\\s[0]/\\s[10]へのサーフィス戻しを行いません。連続したSSTPを受信する場合必要になることがあります。"},
    {u"「さくら互換」のゴーストで再生", u"IfGhostを指定しないSSTPクライアントに対して、さくらと同じ基本サーフィスを持つゴーストをランダムで選択し再生します。"},
    {u"マテリアスタイルで再生", u"48×10のサイズで再生します。"},
    {u"マテリアスタイルを使わない", u"AAや長スクリプトでもマテリアスタイルを使いません。上記マテリアスタイルで再生より優先されます。"},
    {u"バルーンクリアを行わない", u"バルーンクリアを行わず、改行のみを入れて次のスクリプトに繋げます"},
    {u"スクリプトを強調する", u"初期状態から\\B状態（ボールド体使用状態）となります。結果太字で表示されることになります。"},
};

// Index is the page index shared by optSet, picSet and ShowPage.
const char16_t* const kPageCaptions[4] = {u"各種スイッチ", u"FMO・起動設定", u"センダーアクト", u"システム・情報"};

// A linear search by name; a name absent from kCheckTexts reaches Q_UNREACHABLE, as there is no
// fallback.
const CheckText& checkText(const char* name) {
  for (const CheckText& t : kCheckTexts) {
    if (qstrcmp(t.name, name) == 0) return t;
  }
  Q_UNREACHABLE();
}

// The drop-shadow box: its grey state is set by the dialog alone; a click on a grey or
// checked box clears it, a click on a clear box checks it.
class ShadowCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

// The long-script box, whose text box sits over the dashes of its caption.
class FieldInCaptionBox : public QCheckBox {
 public:
  // The field is a child of the box and resizeEvent places it; the minimum height keeps the box
  // tall enough to hold it.
  FieldInCaptionBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent), field(new QLineEdit(this)) {
    field->setAlignment(Qt::AlignRight);
    setMinimumHeight(field->sizeHint().height());
  }
  QLineEdit* field;

 protected:
  // Recomputed on each resize because the caption's position comes from the style. The field
  // starts one full-width space into the caption text, 3 pixels early, and spans the three
  // full-width dashes plus 6 pixels. It is centred vertically and no taller than the box.
  void resizeEvent(QResizeEvent* event) override {
    QCheckBox::resizeEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect text = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QFontMetrics fm = fontMetrics();
    const int lead = fm.horizontalAdvance(QStringLiteral(u"　"));
    const int dashes = fm.horizontalAdvance(QStringLiteral(u"－－－"));
    const int h = std::min(height(), field->sizeHint().height());
    field->setGeometry(text.x() + lead - 3, (height() - h) / 2, dashes + 6, h);
  }
};

// Bold, at 1.25 times the label's point size.
QLabel* headingLabel(const QString& caption, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.25);
  l->setFont(f);
  return l;
}

QLabel* noteLabel(const QString& caption, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->setWordWrap(true);
  // Drawn in the placeholder colour so notes read as secondary text.
  l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

QFrame* separatorLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A page: its heading, a rule under it, then the page's groups.
QVBoxLayout* pageLayout(QWidget* page, const QString& heading) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(6);
  layout->addWidget(headingLabel(heading, page));
  layout->addWidget(separatorLine(page));
  return layout;
}

QGroupBox* groupBox(QWidget* parent) {
  auto* g = new QGroupBox(parent);
  return g;
}

// Boxes in two columns, filled column by column.
QGridLayout* twoColumns(const std::vector<QWidget*>& widgets) {
  // Returned without a parent; the caller installs it with setLayout or addLayout, which takes
  // ownership.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(4);
  // rows = ceil(n / 2), and widget i goes to row i % rows of column i / rows. With 5 widgets, rows
  // is 3: widgets 0..2 fill the left column and 3..4 the right.
  const int rows = static_cast<int>((widgets.size() + 1) / 2);
  for (int i = 0; i < static_cast<int>(widgets.size()); ++i) grid->addWidget(widgets[i], i % rows, i / rows);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return grid;
}

QWidget* indented(QWidget* w, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* l = new QHBoxLayout(box);
  // The 20-pixel left margin sets dependent boxes under the box they depend on.
  l->setContentsMargins(20, 0, 0, 0);
  l->addWidget(w);
  return box;
}

}  // namespace

// Only builds the controls; the settings are read when the dialog is shown.
frmSetting::frmSetting(settingForm::Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Dialog), hooks_(std::move(hooks)) {
  setWindowTitle(QStringLiteral(u"Pelorin／設定"));
  // The default warning box lets cmdSAadd_Click call the hook without checking it.
  if (!hooks_.warningBox) {
    hooks_.warningBox = [](const QString& text, const QString& title) { suiteBox::message(text, suiteBox::Icon::Warning, title); };
  }
  buildControls();
}

// Two names get their own box classes: the drop-shadow box is tristate, and the long-script box
// also supplies txtBorderActiveDesignOnLongSSTP, which exists only after that box is made. Every
// box is registered in checks_ under its name.
QCheckBox* frmSetting::makeCheck(const char* name, QWidget* parent) {
  const CheckText& t = checkText(name);
  QCheckBox* box = nullptr;
  if (qstrcmp(name, "chkShowDropShadow") == 0) {
    box = new ShadowCheckBox(QString::fromUtf16(t.caption), parent);
    box->setTristate(true);
  } else if (qstrcmp(name, "chkUseActiveDesignOnLongSSTP") == 0) {
    auto* b = new FieldInCaptionBox(QString::fromUtf16(t.caption), parent);
    txtBorderActiveDesignOnLongSSTP = b->field;
    txtBorderActiveDesignOnLongSSTP->setObjectName(QStringLiteral("txtBorderActiveDesignOnLongSSTP"));
    box = b;
  } else {
    box = new QCheckBox(QString::fromUtf16(t.caption), parent);
  }
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(QString::fromUtf16(t.tip));
  checks_.insert(QString::fromLatin1(name), box);
  return box;
}

void frmSetting::buildControls() {
  picConsole = new QFrame(this);
  picConsole->setObjectName(QStringLiteral("picConsole"));
  auto* console = new QGridLayout(picConsole);
  console->setContentsMargins(0, 0, 0, 0);
  console->setSpacing(4);
  pages = new QStackedWidget(this);
  // The page buttons are checkable and auto-exclusive under one parent, so checking one unchecks
  // the rest. The checked one turns bold through toggled, and a click shows its page.
  for (int i = 0; i < 4; ++i) {
    optSet[i] = new QPushButton(QString::fromUtf16(kPageCaptions[i]), picConsole);
    optSet[i]->setObjectName(QStringLiteral("optSet%1").arg(i));
    optSet[i]->setCheckable(true);
    optSet[i]->setAutoExclusive(true);
    optSet[i]->setMinimumHeight(optSet[i]->sizeHint().height() + 4);
    console->addWidget(optSet[i], i / 2, i % 2);
    connect(optSet[i], &QPushButton::toggled, optSet[i], [b = optSet[i]](bool on) {
      QFont f = b->font();
      f.setBold(on);
      b->setFont(f);
    });
    connect(optSet[i], &QPushButton::clicked, this, [this, i] { ShowPage(i); });
  }
  // The order of the build calls fixes each page's index, matching kPageCaptions.
  picSet = {buildSwitchPage(), buildFmoPage(), buildSenderActPage(), buildSystemPage()};
  for (int i = 0; i < 4; ++i) {
    picSet[i]->setObjectName(QStringLiteral("picSet%1").arg(i));
    pages->addWidget(picSet[i]);
  }

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdCancel = new QPushButton(QStringLiteral(u"キャンセル"), this);
  cmdApply = new QPushButton(QStringLiteral(u"適用"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdApply->setObjectName(QStringLiteral("cmdApply"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {cmdOK, cmdCancel, cmdApply}) {
    b->setMinimumWidth(std::max(b->sizeHint().width(), 92));
    buttons->addWidget(b);
  }
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(12, 12, 12, 12);
  root->setSpacing(10);
  root->addWidget(picConsole);
  root->addWidget(pages, 1);
  root->addWidget(separatorLine(this));
  root->addLayout(buttons);

  // Updates the play-count label each second while the dialog is loaded; Form_Load starts it and
  // closeEvent stops it.
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, [this] { Timer_Timer(); });

  // These connects need the boxes made by the page builders above. They listen to clicked, which
  // setCheckState does not emit, so RecordToControls sets the same enabled states itself.
  connect(chkShowCur, &QCheckBox::clicked, this, [this] { chkShowCur_Click(); });
  connect(chkUseActiveDesign, &QCheckBox::clicked, this, [this] { chkUseActiveDesign_Click(); });
  connect(chkShowDropShadow, &QCheckBox::clicked, this, [this] { dropShadowRule(); });
  connect(chkUseOSColor, &QCheckBox::clicked, this, [this] { dropShadowRule(); });
}

QWidget* frmSetting::buildSwitchPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = pageLayout(page, QStringLiteral(u"各種スイッチ"));

  auto* playback = groupBox(page);
  chkUseSequentialSplite = makeCheck("chkUseSequentialSplite", playback);
  chkShowAsChar = makeCheck("chkShowAsChar", playback);
  chkWaitOnSlow = makeCheck("chkWaitOnSlow", playback);
  chkShowCur = makeCheck("chkShowCur", playback);
  chkBrink = makeCheck("chkBrink", playback);
  chkShowLeftByte = makeCheck("chkShowLeftByte", playback);
  chkShowDropShadow = makeCheck("chkShowDropShadow", playback);
  chkShowMarkUnkownGhost = makeCheck("chkShowMarkUnkownGhost", playback);
  chkShowMarkUnkownSurface = makeCheck("chkShowMarkUnkownSurface", playback);
  chkShowSandStorm = makeCheck("chkShowSandStorm", playback);
  chkFlashBeforeSSTP = makeCheck("chkFlashBeforeSSTP", playback);
  chkAnimeOnHide = makeCheck("chkAnimeOnHide", playback);
  chkClickToNext = makeCheck("chkClickToNext", playback);
  chkHideViewOnUnhide = makeCheck("chkHideViewOnUnhide", playback);
  chkBreakAndQuiet = makeCheck("chkBreakAndQuiet", playback);
  chkAlwaysTimeCritical = makeCheck("chkAlwaysTimeCritical", playback);
  // The cursor and its blinking share a row: the second depends on the first.
  auto* cursorRow = new QWidget(playback);
  auto* cursor = new QHBoxLayout(cursorRow);
  cursor->setContentsMargins(0, 0, 0, 0);
  cursor->setSpacing(16);
  cursor->addWidget(chkShowCur);
  cursor->addWidget(chkBrink);
  cursor->addStretch(1);
  // The blank widget at the end brings the list to 16, so each column holds 8.
  playback->setLayout(twoColumns({chkUseSequentialSplite, chkShowAsChar, chkWaitOnSlow, cursorRow, chkShowLeftByte,
                                  chkShowDropShadow, chkShowMarkUnkownGhost, chkShowMarkUnkownSurface, chkShowSandStorm,
                                  chkFlashBeforeSSTP, chkAnimeOnHide, chkClickToNext, chkHideViewOnUnhide,
                                  chkBreakAndQuiet, chkAlwaysTimeCritical, new QWidget(playback)}));
  layout->addWidget(playback);

  auto* lower = new QHBoxLayout;
  lower->setSpacing(10);
  auto* boost = groupBox(page);
  chkUseOverBoost = makeCheck("chkUseOverBoost", boost);
  auto* boostLayout = new QGridLayout(boost);
  boostLayout->setVerticalSpacing(4);
  boostLayout->addWidget(chkUseOverBoost, 0, 0, 1, 2);
  const char16_t* const sliderTips[2] = {u"ブーストを開始するしきい値です。初期値は24です。",
                                         u"ブーストを停止するしきい値です。初期値は16です。"};
  for (int i = 0; i < 2; ++i) {
    // Captions start at 24 and 16; RecordToControls replaces them with the stored values.
    lblOverBoost[i] = new QLabel(overBoostCaption(i, i == 0 ? 24 : 16), boost);
    lblOverBoost[i]->setObjectName(QStringLiteral("lblOverBoost%1").arg(i));
    hscOverBoost[i] = new QSlider(Qt::Horizontal, boost);
    hscOverBoost[i]->setObjectName(QStringLiteral("hscOverBoost%1").arg(i));
    // Both sliders share the range 0..kOverBoostMax; index 0 is the start threshold and index 1
    // the stop threshold.
    hscOverBoost[i]->setRange(0, kOverBoostMax);
    hscOverBoost[i]->setPageStep(4);
    hscOverBoost[i]->setMinimumWidth(110);
    hscOverBoost[i]->setToolTip(QString::fromUtf16(sliderTips[i]));
    lblOverBoost[i]->setToolTip(QString::fromUtf16(sliderTips[i]));
    boostLayout->addWidget(lblOverBoost[i], i + 1, 0);
    boostLayout->addWidget(hscOverBoost[i], i + 1, 1);
    // Also fires on programmatic changes, which is why hscOverBoost_Change checks showingRecord_.
    connect(hscOverBoost[i], &QSlider::valueChanged, this, [this, i] { hscOverBoost_Change(i); });
  }
  boostLayout->setColumnStretch(1, 1);
  // The boost group and the ActiveDesign group share the row in a 2 to 3 ratio.
  lower->addWidget(boost, 2);

  auto* active = groupBox(page);
  chkUseActiveDesign = makeCheck("chkUseActiveDesign", active);
  chkUseActiveDesignOnAA = makeCheck("chkUseActiveDesignOnAA", active);
  chkUseActiveDesignOnLongSSTP = makeCheck("chkUseActiveDesignOnLongSSTP", active);
  auto* activeLayout = new QVBoxLayout(active);
  activeLayout->setSpacing(4);
  activeLayout->addWidget(chkUseActiveDesign);
  activeLayout->addWidget(indented(chkUseActiveDesignOnAA, active));
  activeLayout->addWidget(indented(chkUseActiveDesignOnLongSSTP, active));
  activeLayout->addStretch(1);
  lower->addWidget(active, 3);
  layout->addLayout(lower);
  layout->addStretch(1);
  return page;
}

QWidget* frmSetting::buildFmoPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = pageLayout(page, QStringLiteral(u"FMO設定・起動時設定"));

  auto* fmo = groupBox(page);
  auto* fmoLayout = new QVBoxLayout(fmo);
  fmoLayout->setSpacing(4);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral(u"登録FMO名"), fmo));
  nameRow->addSpacing(8);
  // Button ids are 0 and 1; ControlsToRecord reads id 1 as choosing the name in txtOtherFMOName.
  fmoGroup_ = new QButtonGroup(this);
  const char16_t* const fmoCaptions[2] = {u"Sakura", u"その他："};
  for (int i = 0; i < 2; ++i) {
    optUseOtherFMO[i] = new QRadioButton(QString::fromUtf16(fmoCaptions[i]), fmo);
    optUseOtherFMO[i]->setObjectName(QStringLiteral("optUseOtherFMO%1").arg(i));
    fmoGroup_->addButton(optUseOtherFMO[i], i);
    nameRow->addWidget(optUseOtherFMO[i]);
  }
  txtOtherFMOName = new QLineEdit(fmo);
  txtOtherFMOName->setObjectName(QStringLiteral("txtOtherFMOName"));
  nameRow->addWidget(txtOtherFMOName, 1);
  fmoLayout->addLayout(nameRow);
  // idClicked comes from user clicks only, so RecordToControls sets chkKeepNomalFMO's enabled
  // state itself.
  connect(fmoGroup_, &QButtonGroup::idClicked, this, [this] { optUseOtherFMO_Click(); });
  chkKeepNomalFMO = makeCheck("chkKeepNomalFMO", fmo);
  chkUnsetFMOOfExistingGhost = makeCheck("chkUnsetFMOOfExistingGhost", fmo);
  chkAutoRefrashFMO = makeCheck("chkAutoRefrashFMO", fmo);
  chkFMOonSSP = makeCheck("chkFMOonSSP", fmo);
  fmoLayout->addLayout(twoColumns({chkKeepNomalFMO, chkUnsetFMOOfExistingGhost, chkAutoRefrashFMO, chkFMOonSSP}));
  fmoLayout->addWidget(noteLabel(QStringLiteral(u"※これらの設定はFMOリフレッシュ時に適用されます"), fmo));
  layout->addWidget(fmo);

  auto* boot = groupBox(page);
  auto* bootLayout = new QVBoxLayout(boot);
  bootLayout->setSpacing(4);
  chkWindowMode = makeCheck("chkWindowMode", boot);
  chkMakeSakuraMuteX = makeCheck("chkMakeSakuraMuteX", boot);
  chkUseSSTPBuffer = makeCheck("chkUseSSTPBuffer", boot);
  chkUseQuickBoot = makeCheck("chkUseQuickBoot", boot);
  chkUseOSColor = makeCheck("chkUseOSColor", boot);
  bootLayout->addLayout(twoColumns({chkWindowMode, chkMakeSakuraMuteX, chkUseSSTPBuffer, chkUseQuickBoot, chkUseOSColor}));
  auto* bufferRow = new QHBoxLayout;
  auto* bufferLabel = new QLabel(QStringLiteral(u"サーフィスバッファ数"), boot);
  bufferLabel->setToolTip(QStringLiteral(
      u"同時に保持しておけるサーフィスの数です。バッファが多い方が読込の回数が減り高速になりますがメモリ消費量が増加します。"));
  bufferRow->addWidget(bufferLabel);
  bufferRow->addSpacing(8);
  // Button id is the index 0..3, read back through checkedId as the surface buffer value.
  sufbufGroup_ = new QButtonGroup(this);
  const BoxText sufbuf[4] = {
      {u"１", u"１種類のサーフィス画像をバッファします／もっとも使用メモリ量が少なくなります。"},
      {u"５", u"５種類のサーフィス画像をバッファします"},
      {u"10", u"１０種類のサーフィス画像をバッファします"},
      {u"30", u"３０人分のサーフィス画像をバッファします／もっとも動作が高速になります。"},
  };
  for (int i = 0; i < 4; ++i) {
    optSufbuf[i] = new QRadioButton(QString::fromUtf16(sufbuf[i].caption), boot);
    optSufbuf[i]->setObjectName(QStringLiteral("optSufbuf%1").arg(i));
    optSufbuf[i]->setToolTip(QString::fromUtf16(sufbuf[i].tip));
    sufbufGroup_->addButton(optSufbuf[i], i);
    bufferRow->addWidget(optSufbuf[i]);
    bufferRow->addSpacing(6);
  }
  bufferRow->addStretch(1);
  bootLayout->addLayout(bufferRow);
  bootLayout->addWidget(noteLabel(QStringLiteral(u"※これらの設定はPLの起動時に有効になります"), boot));
  layout->addWidget(boot);

  auto* links = groupBox(page);
  auto* linksLayout = new QVBoxLayout(links);
  linksLayout->setSpacing(4);
  chkShowMenu_WLG = makeCheck("chkShowMenu_WLG", links);
  linksLayout->addWidget(chkShowMenu_WLG);
  linksLayout->addWidget(noteLabel(QStringLiteral(u"※これらの設定はゴーストリロード時に有効になります。"), links));
  layout->addWidget(links);
  layout->addStretch(1);
  return page;
}

QWidget* frmSetting::buildSenderActPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = pageLayout(page, QStringLiteral(u"センダーアクション"));

  auto* body = new QHBoxLayout;
  body->setSpacing(10);
  listSenderAct = new QListWidget(page);
  listSenderAct->setObjectName(QStringLiteral("listSenderAct"));
  listSenderAct->setMinimumWidth(170);
  listSenderAct->setMaximumWidth(220);
  body->addWidget(listSenderAct);
  // Both a click and a change of the current row, keyboard moves included, load the entry into the
  // editor.
  connect(listSenderAct, &QListWidget::itemClicked, this, [this] { listSenderAct_Click(); });
  connect(listSenderAct, &QListWidget::currentRowChanged, this, [this] { listSenderAct_Click(); });

  auto* editor = groupBox(page);
  auto* editorLayout = new QVBoxLayout(editor);
  editorLayout->setSpacing(4);
  auto* sentence = new QHBoxLayout;
  sentence->addWidget(new QLabel(QStringLiteral(u"Sender文字列の中に"), editor));
  txtSenderAct = new QLineEdit(editor);
  txtSenderAct->setObjectName(QStringLiteral("txtSenderAct"));
  sentence->addWidget(txtSenderAct, 1);
  sentence->addWidget(new QLabel(QStringLiteral(u"があれば"), editor));
  editorLayout->addLayout(sentence);
  editorLayout->addSpacing(4);
  for (int k = 0; k < kSenderActBoxes; ++k) {
    chkSenderAct[k] = new QCheckBox(QString::fromUtf16(kSenderActTexts[k].caption), editor);
    chkSenderAct[k]->setObjectName(QStringLiteral("chkSenderAct%1").arg(k));
    chkSenderAct[k]->setToolTip(QString::fromUtf16(kSenderActTexts[k].tip));
    editorLayout->addWidget(indented(chkSenderAct[k], editor));
  }
  editorLayout->addStretch(1);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cmdSAadd = new QPushButton(QStringLiteral(u"登録"), editor);
  cmdSAdel = new QPushButton(QStringLiteral(u"削除"), editor);
  cmdSAadd->setObjectName(QStringLiteral("cmdSAadd"));
  cmdSAdel->setObjectName(QStringLiteral("cmdSAdel"));
  for (QPushButton* b : {cmdSAadd, cmdSAdel}) {
    b->setMinimumWidth(std::max(b->sizeHint().width(), 80));
    actions->addWidget(b);
  }
  editorLayout->addLayout(actions);
  connect(cmdSAadd, &QPushButton::clicked, this, [this] { cmdSAadd_Click(); });
  connect(cmdSAdel, &QPushButton::clicked, this, [this] { cmdSAdel_Click(); });
  body->addWidget(editor, 1);
  layout->addLayout(body, 1);
  layout->addWidget(noteLabel(QStringLiteral(u"※変更したときは「登録」を忘れずに押してください。"), page));
  return page;
}

QWidget* frmSetting::buildSystemPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = pageLayout(page, QStringLiteral(u"システムトーク・ユーザー情報"));

  auto* user = groupBox(page);
  auto* form = new QGridLayout(user);
  form->setVerticalSpacing(6);
  form->setHorizontalSpacing(10);
  txtST_Username = new QLineEdit(user);
  txtST_Username->setObjectName(QStringLiteral("txtST_Username"));
  txtBirthDay = new QLineEdit(user);
  txtBirthDay->setObjectName(QStringLiteral("txtBirthDay"));
  txtBirthDay->setMaximumWidth(140);
  form->addWidget(new QLabel(QStringLiteral(u"ユーザー呼称："), user), 0, 0);
  form->addWidget(txtST_Username, 0, 1);
  form->addWidget(new QLabel(QStringLiteral(u"誕生日："), user), 1, 0);
  form->addWidget(txtBirthDay, 1, 1, Qt::AlignLeft);
  form->addWidget(new QLabel(QStringLiteral(u"トークモード："), user), 2, 0);
  auto* whereRow = new QHBoxLayout;
  // Ids 0..2 are read back as the talk mode.
  whereGroup_ = new QButtonGroup(this);
  const char16_t* const where[3] = {u"その他", u"「家」", u"「外」"};
  for (int i = 0; i < 3; ++i) {
    optST_Where[i] = new QRadioButton(QString::fromUtf16(where[i]), user);
    optST_Where[i]->setObjectName(QStringLiteral("optST_Where%1").arg(i));
    whereGroup_->addButton(optST_Where[i], i);
    whereRow->addWidget(optST_Where[i]);
    whereRow->addSpacing(8);
  }
  whereRow->addStretch(1);
  form->addLayout(whereRow, 2, 1);
  form->setColumnStretch(1, 1);
  layout->addWidget(user);

  auto* talk = groupBox(page);
  auto* talkLayout = new QVBoxLayout(talk);
  talkLayout->setSpacing(4);
  chkST_Ontime = makeCheck("chkST_Ontime", talk);
  chkChangeDefaultSurface = makeCheck("chkChangeDefaultSurface", talk);
  chkST_5min = makeCheck("chkST_5min", talk);
  chkTaklBiorhythm = makeCheck("chkTaklBiorhythm", talk);
  chkExpertMode = makeCheck("chkExpertMode", talk);
  talkLayout->addLayout(twoColumns({chkST_Ontime, chkChangeDefaultSurface, chkST_5min, chkTaklBiorhythm}));
  talkLayout->addWidget(separatorLine(talk));
  talkLayout->addWidget(chkExpertMode);
  layout->addWidget(talk);

  // Shows 0 until Form_Load calls Timer_Timer.
  lblSSTPCnt = new QLabel(playCountCaption(0), page);
  lblSSTPCnt->setObjectName(QStringLiteral("lblSSTPCnt"));
  layout->addWidget(lblSSTPCnt);
  txtInfo = new QPlainTextEdit(page);
  txtInfo->setObjectName(QStringLiteral("txtInfo"));
  txtInfo->setReadOnly(true);
  // Five lines of text, plus the frame on both sides and 8 pixels.
  txtInfo->setFixedHeight(txtInfo->fontMetrics().lineSpacing() * 5 + 2 * txtInfo->frameWidth() + 8);
  layout->addWidget(txtInfo);
  layout->addStretch(1);
  return page;
}

// Only the first show after construction or a frame close loads the settings; a dialog hidden by
// OK, Cancel or Escape keeps its controls for the next show.
void frmSetting::showEvent(QShowEvent* event) {
  if (!loaded_) Form_Load();
  QWidget::showEvent(event);
}

void frmSetting::closeEvent(QCloseEvent* event) {
  // Closing by the window frame unloads the dialog: the next opening reads the settings again.
  loaded_ = false;
  Timer->stop();
  working_ = mdlSettings::SettingsRecord{};
  senderActions_ = {};
  QWidget::closeEvent(event);
}

void frmSetting::keyPressEvent(QKeyEvent* event) {
  // Escape acts as Cancel: the controls return to working_ and the dialog hides without unloading.
  if (event->key() == Qt::Key_Escape) {
    cmdCancel_Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmSetting::Form_Load() {
  loaded_ = true;
  ShowPage(0);
  // working_ is the dialog's copy of the settings; nothing reaches the stored settings before
  // Apply or OK.
  working_ = mdlSettings::GetSettings();
  RecordToControls();
  const bool expert = chkExpertMode->isChecked();
  // Expert mode opens on the first page with the page buttons; otherwise only the system page,
  // which holds the expert box, is reachable.
  ShowPage(expert ? 0 : 3);
  setPageButtonsVisible(expert);
  fitSize();
  txtInfo->setPlainText(infoText());
  // Called once directly so the label is current before the first tick.
  Timer_Timer();
  Timer->start();
}

void frmSetting::setPageButtonsVisible(bool visible) {
  // Read before the change, so fitSize runs only when the buttons' visibility actually flips;
  // isVisibleTo answers even while the dialog itself is hidden.
  const bool changed = picConsole->isVisibleTo(this) != visible;
  picConsole->setVisible(visible);
  // The user page alone sets the dialog's size; with the page buttons the largest page does.
  for (int i = 0; i < 4; ++i) {
    const QSizePolicy::Policy p = visible || i == 3 ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    picSet[i]->setSizePolicy(p, p);
  }
  // The policy change counts only after the stacked widget's hint is recomputed and the layout
  // activated, which fitSize then reads.
  pages->updateGeometry();
  layout()->activate();
  if (changed) fitSize();
}

void frmSetting::fitSize() {
  // A minimum of 7200 by 5760 twips in pixels (480 by 384 at 15 twips per pixel), grown to the
  // layout's size hint when that is larger.
  const QSize twips(7200 / platform::twipsPerPixelX(), 5760 / platform::twipsPerPixelY());
  resize(twips.expandedTo(sizeHint()));
}

void frmSetting::ShowPage(int index) {
  // Out-of-range indexes are ignored; checking the button also bolds it through its toggled
  // connect.
  if (index < 0 || index >= 4) return;
  optSet[index]->setChecked(true);
  pages->setCurrentIndex(index);
}

void frmSetting::RecordToControls() {
  // showingRecord_ keeps hscOverBoost_Change from moving the other slider while stored values are
  // loaded.
  showingRecord_ = true;
  const ControlValues v = controlValuesFor(working_);
  // A box whose name has no entry in v.checks gets the lookup's default value, Qt::Unchecked.
  for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) it.value()->setCheckState(v.checks.value(it.key()));
  chkUseActiveDesignOnAA->setEnabled(v.activeDesignOptionsEnabled);
  chkUseActiveDesignOnLongSSTP->setEnabled(v.activeDesignOptionsEnabled);
  for (int i = 0; i < 2; ++i) {
    hscOverBoost[i]->setMaximum(kOverBoostMax);
    hscOverBoost[i]->setValue(v.overBoost[i]);
    lblOverBoost[i]->setText(overBoostCaption(i, v.overBoost[i]));
  }
  chkBrink->setEnabled(v.blinkEnabled);
  txtBorderActiveDesignOnLongSSTP->setText(v.border);
  // v.otherFmo, v.surfaceBuffer and v.talkmode index the button arrays directly, so they must lie
  // within 0..1, 0..3 and 0..2.
  optUseOtherFMO[v.otherFmo ? 1 : 0]->setChecked(true);
  chkKeepNomalFMO->setEnabled(v.keepNomalFmoEnabled);
  txtOtherFMOName->setText(v.otherFmoName);
  // The sender-action list is parsed again from working_, dropping entries registered since the
  // last Apply.
  senderActions_ = ParseDialogSenderActions(working_.SenderActions);
  RefreshSenderActionList();
  optSufbuf[v.surfaceBuffer]->setChecked(true);
  txtST_Username->setText(v.username);
  txtBirthDay->setText(v.birthday);
  optST_Where[v.talkmode]->setChecked(true);
  showingRecord_ = false;
}

// recordFrom builds the new working_ from these values, the sender-action list and the previous
// working_.
void frmSetting::ControlsToRecord() {
  ControlValues v;
  for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) v.checks.insert(it.key(), it.value()->checkState());
  v.overBoost = {hscOverBoost[0]->value(), hscOverBoost[1]->value()};
  v.border = txtBorderActiveDesignOnLongSSTP->text();
  v.otherFmo = optUseOtherFMO[1]->isChecked();
  v.otherFmoName = txtOtherFMOName->text();
  // checkedId is -1 when no button is checked, which is read as 0.
  v.surfaceBuffer = std::max(0, sufbufGroup_->checkedId());
  v.username = txtST_Username->text();
  v.birthday = txtBirthDay->text();
  v.talkmode = std::max(0, whereGroup_->checkedId());
  working_ = recordFrom(v, senderActions_, working_);
  // This runs after the record is built: a shadow box checked together with OS colours is shown
  // grey, while the record keeps what recordFrom made of the checked state.
  if (chkUseOSColor->checkState() == Qt::Checked && chkShowDropShadow->checkState() == Qt::Checked) {
    chkShowDropShadow->setCheckState(Qt::PartiallyChecked);
  }
}

void frmSetting::RefreshSenderActionList() {
  // Blocks the list's signals so that clearing and refilling it load no entry into the editor.
  const QSignalBlocker quiet(listSenderAct);
  listSenderAct->clear();
  for (const mdlSSTP::SenderAction& e : senderActions_.entries) listSenderAct->addItem(e.Name);
}

void frmSetting::cmdApply_Click() {
  ControlsToRecord();
  mdlSettings::ApplySettings(working_);
  // The controls show what was stored, after the fix-ups (a negative size turned into 0).
  working_ = mdlSettings::GetSettings();
  RecordToControls();
  // The SSTP module's sender actions are reloaded from the stored settings, and the talk-mode
  // hook, when set, gets the stored value.
  mdlSSTP::LoadSenderActions(working_.SenderActions);
  if (hooks_.reloadTalkmode) hooks_.reloadTalkmode(working_.Talkmode);
  // Lands on the system page and shows or hides the page buttons by the expert box, so a change of
  // expert mode takes effect here.
  ShowPage(3);
  setPageButtonsVisible(chkExpertMode->isChecked());
}

void frmSetting::cmdOK_Click() {
  // Applies, then picks the page for the next show by expert mode, and hides without unloading.
  cmdApply_Click();
  ShowPage(chkExpertMode->isChecked() ? 0 : 3);
  hide();
}

void frmSetting::cmdCancel_Click() {
  // Restores the controls and sender actions from working_, the settings as last loaded or
  // applied, discarding edits that were not applied.
  RecordToControls();
  hide();
}

// Blinking is offered only while the cursor is shown.
void frmSetting::chkShowCur_Click() { chkBrink->setEnabled(chkShowCur->isChecked()); }

// Both ActiveDesign options depend on the main ActiveDesign box.
void frmSetting::chkUseActiveDesign_Click() {
  const bool on = chkUseActiveDesign->isChecked();
  chkUseActiveDesignOnAA->setEnabled(on);
  chkUseActiveDesignOnLongSSTP->setEnabled(on);
}

void frmSetting::dropShadowRule() {
  // dropShadowFor combines the shadow box's state with the OS-colour box's state; clicks on either
  // box come here.
  chkShowDropShadow->setCheckState(dropShadowFor(chkShowDropShadow->checkState(), chkUseOSColor->checkState()));
}

// chkKeepNomalFMO is enabled only while the second FMO button is chosen.
void frmSetting::optUseOtherFMO_Click() { chkKeepNomalFMO->setEnabled(optUseOtherFMO[1]->isChecked()); }

void frmSetting::hscOverBoost_Change(int index) {
  lblOverBoost[index]->setText(overBoostCaption(index, hscOverBoost[index]->value()));
  // Skipped while RecordToControls loads values. Only the stop slider pushes the other: with start
  // 20, moving stop to 22 sets start to 22, whose own change just updates its label. Lowering
  // start below stop changes nothing else.
  if (showingRecord_) return;
  // Boosting must not stop above the fill at which it starts.
  if (index == 1 && hscOverBoost[1]->value() > hscOverBoost[0]->value()) hscOverBoost[0]->setValue(hscOverBoost[1]->value());
}

// Loads the entry whose name matches the current item's text into the editor; with no such entry
// the editor is cleared.
void frmSetting::listSenderAct_Click() {
  const QListWidgetItem* item = listSenderAct->currentItem();
  if (!item) return;
  if (const std::optional<mdlSSTP::SenderAction> e = senderActionFor(senderActions_, item->text())) {
    txtSenderAct->setText(e->Name);
    const FlagBoxes boxes = flagBoxesOf(e->Flags);
    for (int k = 0; k < kSenderActBoxes; ++k) chkSenderAct[k]->setChecked(boxes[k]);
  } else {
    clearSenderActEditor();
  }
}

void frmSetting::clearSenderActEditor() {
  txtSenderAct->clear();
  for (QCheckBox* box : chkSenderAct) box->setChecked(false);
}

// Registers the name in txtSenderAct with the current boxes. A Full result shows a warning and
// leaves the editor as it is; any other result clears the editor and rebuilds the list.
void frmSetting::cmdSAadd_Click() {
  FlagBoxes boxes{};
  for (int k = 0; k < kSenderActBoxes; ++k) boxes[k] = chkSenderAct[k]->isChecked();
  if (registerSenderAction(senderActions_, txtSenderAct->text(), boxes) == RegisterResult::Full) {
    hooks_.warningBox(QStringLiteral(u"センダーアクトは100個までしか登録できません"), QStringLiteral("Pelorin"));
    return;
  }
  clearSenderActEditor();
  RefreshSenderActionList();
}

// Deletes by the name typed in txtSenderAct, not by the list's selection; the list is rebuilt only
// when an entry was removed.
void frmSetting::cmdSAdel_Click() {
  if (deleteSenderAction(senderActions_, txtSenderAct->text())) RefreshSenderActionList();
}

// Without a playCount hook the label shows 0.
void frmSetting::Timer_Timer() { lblSSTPCnt->setText(playCountCaption(hooks_.playCount ? hooks_.playCount() : 0)); }
