/*
 * Runs the dialog for choosing the primary ghost, with its logic kept in free selGhost functions
 * apart from the widgets. FillGhostList rebuilds the combo box from ghostListEntries each time the
 * dialog is shown or becomes active again, then refreshes the three labels through ghostDataTexts.
 * Every later change of the combo box text refreshes the labels the same way. Set stores the
 * result of mainGhostFor in the settings, and Test sends a testScript script to the chosen ghost,
 * or queues the viewer's own line for "(Default)". The combo box text is trimmed before each use
 * and compared with the two fixed entries.
 */
#include "frm_sel_ghost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pelorin/ghosts/ghost_registry.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "shared/ghost_def.h"
#include "shared/text.h"

namespace selGhost {
namespace {

// Built once from the header's arrays, so list lines and later comparisons use the same text.
const QString kDefault = QString::fromUtf16(kDefaultEntry);
const QString kSeparator = QString::fromUtf16(kSeparatorEntry);

}  // namespace

QStringList ghostListEntries(const QString& mainGhost, bool showAll) {
  // The first line always shows the stored choice, and an empty MainGhost shows as "(Default)".
  // With an empty setting and one eligible ghost "abc", the list is ["(Default)", separator,
  // "(Default)", "abc"].
  QStringList entries{mainGhost.isEmpty() ? kDefault : mainGhost, kSeparator, kDefault};
  // Entry 1 is the viewer's own ghost, which reads for "(Default)" anyway.
  for (int i = 2; i <= mdlGhost::GhostCount(); ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    // Disabled ghosts are always left out; showAll only lifts the SakuraAction == 1 condition.
    if (g.Enabled && (g.SakuraAction == 1 || showAll)) entries << g.GhostId;
  }
  return entries;
}

std::array<QString, 3> ghostDataTexts(const QString& selection) {
  // Only the first label is set here, so the separator line or a blank selection leaves the other
  // two labels empty.
  std::array<QString, 3> texts{QStringLiteral(u"[ゴーストを選択してください]"), QString(), QString()};
  const QString t = text::trimBlanks(selection);
  if (t == kSeparator) return texts;
  if (t == kDefault) {
    texts[0] = QStringLiteral(u"プライマリゴーストを変更すると、") +
               QStringLiteral(u"IfGhost指定のないスクリプトや存在しないゴーストが宛先であるスクリプト　を任意のゴーストで読み上げることが出来ます");
    return texts;
  }
  texts[0] = QStringLiteral(u"：→ ") + t;
  // A zero index from FindGhostById takes the else branch, so a typed id that is not installed
  // still shows its "→ id" line.
  if (const int i = mdlGhostRegistry::FindGhostById(t)) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    texts[1] = g.SakuraName;
    // The author line stays empty when Craftman is empty, instead of showing a bare "by ".
    if (!g.Craftman.isEmpty()) texts[2] = QStringLiteral("by ") + g.Craftman;
  } else {
    texts[1] = QStringLiteral(u"（ゴースト存在せず）");
  }
  return texts;
}

std::optional<QString> mainGhostFor(const QString& selection) {
  const QString t = text::trimBlanks(selection);
  // Returning nothing keeps the dialog open in cmdSet_Click. Choosing "(Default)" stores an empty
  // string, which ghostListEntries shows again as "(Default)" on the first line.
  if (t.isEmpty() || t == kSeparator) return std::nullopt;
  return t == kDefault ? QString() : t;
}

QString testScript(int r) {
  // Draws 1 to 3 pick the three scripted talks; 0, 4 or any other value falls through to the
  // default script.
  switch (r) {
    case 1:
      return QStringLiteral(u"\\u\\s[10]\\h\\s[6]ただいま演奏中の曲は‥‥‥\\w8\\n\\n「ファイル名」\\w8\\n\\n\\s[5]です♪");
    case 2:
      return QStringLiteral(
          u"\\u\\s[-1]\\h\\s[3]‥‥誰も居ない‥‥\\w8\\w8\\n\\s[6]オドルならいまのうち。\\w4\\w8\\n\\s[5]ランタ　タン♪\\w8\\n"
          u"　　　　　　　ランタ　タン♪\\w4\\u\\s[11]ミタヨー？\\w8\\w8\\h\\n\\n\\s[2]！？\\w8\\w8\\s[-1]\\e");
    case 3:
      return QStringLiteral(u"\\u\\s[10]\\h\\s[5]きゃはっ♪\\w8\\n\\n%username、\\w8\\s[1]だ～いすき♪");
    default:
      return QStringLiteral(u"\\s[0]マイクのテスト中‥‥\\w8\\s[5]本日は晴天なり、本日は晴天なり♪");
  }
}

}  // namespace selGhost

frmSelGhost::frmSelGhost(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle(QStringLiteral(u"プライマリゴーストの選択"));

  cmbGhostList = new QComboBox(this);
  // Editable, so an id not in the list can be typed in. NoInsert keeps a typed id out of the list
  // when Enter is pressed.
  cmbGhostList->setEditable(true);
  cmbGhostList->setInsertPolicy(QComboBox::NoInsert);
  cmbGhostList->setMinimumContentsLength(24);
  checkAll = new QCheckBox(QStringLiteral(u"全て表示"), this);
  cmdSet = new QPushButton(QStringLiteral(u"設定"), this);
  cmdCancel = new QPushButton(QStringLiteral(u"キャンセル"), this);
  cmdSSTP = new QPushButton(QStringLiteral(u"テスト"), this);
  for (QLabel*& l : lblData) {
    l = new QLabel(this);
    l->setWordWrap(true);
    // Plain text, so ghost names and author names are shown literally and never parsed as rich
    // text.
    l->setTextFormat(Qt::PlainText);
  }
  // Reserves three lines for the first label, so the longer "(Default)" explanation does not
  // resize the window while the selection changes.
  lblData[0]->setMinimumHeight(lblData[0]->fontMetrics().lineSpacing() * 3);
  lblData[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont nameFont = lblData[1]->font();
  nameFont.setBold(true);
  lblData[1]->setFont(nameFont);
  lblData[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QFrame*& line : linSeparator) {
    line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(cmbGhostList, 1);
  top->addWidget(checkAll);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdSSTP);
  buttons->addStretch(1);
  buttons->addWidget(cmdSet);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(linSeparator[0]);
  for (QLabel* l : lblData) layout->addWidget(l);
  layout->addWidget(linSeparator[1]);
  layout->addLayout(buttons);
  setFixedWidth(400);

  // currentTextChanged also fires on each keystroke in the editable box, so the labels follow
  // typed text as well.
  connect(cmbGhostList, &QComboBox::currentTextChanged, this, [this] { cmbGhostList_Change(); });
  connect(checkAll, &QCheckBox::clicked, this, [this] { FillGhostList(); });
  connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
  connect(cmdSSTP, &QPushButton::clicked, this, [this] { cmdSSTP_Click(); });
}

void frmSelGhost::FillGhostList() {
  {
    // Blocks the text-change signal while clear and addItems pass through intermediate texts. The
    // closing brace releases the blocker, so later edits signal again, and the labels are then
    // refreshed once by hand.
    const QSignalBlocker quiet(cmbGhostList);
    cmbGhostList->clear();
    cmbGhostList->addItems(selGhost::ghostListEntries(mdlSettings::MainGhost(), checkAll->isChecked()));
    cmbGhostList->setCurrentIndex(0);
  }
  cmbGhostList_Change();
}

void frmSelGhost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The list is rebuilt on each show, so it reflects the ghost table and the setting at that
  // moment.
  FillGhostList();
}

void frmSelGhost::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Coming back to the dialog shows the table and the primary ghost as they are now.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FillGhostList();
}

QString frmSelGhost::selection() const { return cmbGhostList->currentText(); }

void frmSelGhost::cmbGhostList_Change() {
  const std::array<QString, 3> texts = selGhost::ghostDataTexts(selection());
  for (size_t i = 0; i < texts.size(); ++i) lblData[i]->setText(texts[i]);
}

void frmSelGhost::cmdSet_Click() {
  const std::optional<QString> ghost = selGhost::mainGhostFor(selection());
  if (!ghost) return;
  mdlSettings::SetMainGhost(*ghost);
  // The dialog hides only after a value has been stored. The separator or an empty text leaves it
  // open.
  hide();
}

void frmSelGhost::cmdSSTP_Click() {
  const QString t = text::trimBlanks(selection());
  if (t == QString::fromUtf16(selGhost::kSeparatorEntry)) return;
  if (t == QString::fromUtf16(selGhost::kDefaultEntry)) {
    // "(Default)" has no ghost to send a test to, so the viewer speaks its own line through its
    // script queue.
    mdlSSTP::scriptQueue().PushOwnTalk(QStringLiteral(u"\\s[6]デフォルト設定では私が読み上げます。"));
    return;
  }
  // Sends one of five draws to the trimmed text as the target, even when that text is a typed id
  // that is not installed.
  const QString script = selGhost::testScript(mdlGhost::RandomPosition(5));
  mdlSSTP::SendLocalScript(script, QString(), t);
}
