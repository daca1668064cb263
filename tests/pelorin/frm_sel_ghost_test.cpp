/*
 * Exercises the ghost-selection dialog frmSelGhost and its free helpers in selGhost against a
 * small installed ghost set. SetUp writes five ghost files into a temporary home, lists them in
 * ghost.txt with one entry commented out by "#", loads that list, and builds a fresh dialog. The
 * random source reads the fixture's random field at call time, so a case picks its test script by
 * setting that value before clicking. collect drains what the dialog queued into calls, and
 * TearDown clears each global hook SetUp installed so no test leaks state into the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <vector>

#include "pelorin/shell/frm_sel_ghost.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/settings.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "queue_test_support.h"
#include "test_support.h"

using testing_support::TempHome;

namespace {

// Separator entry the dialog puts between the current primary ghost and the installed list;
// selecting it is rejected by Set and queues nothing.
const QString kSep = QStringLiteral(u"――――――――――――");
// First label text while the separator is selected.
const QString kPick = QStringLiteral(u"[ゴーストを選択してください]");
// First label text while "(Default)" is selected or when no primary ghost is stored.
const QString kDefaultHelp = QStringLiteral(
    u"プライマリゴーストを変更すると、IfGhost指定のないスクリプトや存在しないゴーストが宛先であるスクリプト　を任意のゴーストで読み上げることが出来ます");

// One ghost to install: whether its ghost.txt line is active, its file name under Ghost/, and the
// key=value lines written into that file.
struct Ghost {
  bool enabled;
  QString file;
  QString keys;
};
// Indices 2.. after the built-in ghost.
const std::vector<Ghost> kGhosts = {
    {true, "sakura.txt", "sakura=さくら\nsakura2=春菜\nunyu=うにゅう\nsakura-action=OK\ncraftman=はるな工房"},  // 2
    {true, "doku.txt", "sakura=毒子\nunyu=ポチ\nsakura-action=NG"},                                          // 3
    {false, "hidden.txt", "sakura=かくれ\nunyu=ねこ\nsakura-action=OK"},                                    // 4
    {true, "mayura.txt", "sakura=まゆら\nunyu=ケロ"},                                                        // 5
    {true, "kiri.txt", "sakura=きり\nunyu=もち\nsakura-action=OK"},                                         // 6
};

// One queued item: kind "say" for the viewer's own talk, "send" for a request carrying a sender
// and target. The defaulted == lets whole vectors be compared.
struct Call {
  QString kind, script, sender, ifGhost;
  bool operator==(const Call&) const = default;
};
// Lets gtest print a mismatched Call as pipe-separated fields.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.kind.toStdString() << "|" << c.script.toStdString() << "|" << c.sender.toStdString() << "|" << c.ifGhost.toStdString();
}

class SelGhost : public ::testing::Test {
 protected:
  void SetUp() override {
    mdlGhost::SetGhostTableOptions({});
    // A list parse error fails the test instead of opening a message box.
    mdlGhostList::SetErrorBox([](const QString&, const QString&) { FAIL() << "list error"; });
    // Captures this, so the value used is whatever random holds at the moment the dialog asks.
    mdlGhost::SetRandomSource([this] { return random; });
    // Starts every test with no primary ghost, so the list opens on "(Default)".
    mdlSettings::SetMainGhost(QString());
    QString list;
    for (const Ghost& g : kGhosts) {
      // Each file is a header line, then the ghost's keys, then a "0-11:*" line.
      home.write("Ghost/" + g.file, "PLG3:Pelorin-Ghost for Ver.3\n" + g.keys + "\n0-11:*\n");
      // A disabled ghost keeps its line but with a leading "#", so it is parsed yet never offered.
      list += QString(g.enabled ? "GHOST" : "#GHOST") + ",x,,\"Ghost\\" + g.file + "\"\n";
    }
    // ASSERT stops SetUp, so no test runs on a list of the wrong size.
    ASSERT_EQ(mdlGhostList::LoadGhostList(home.write("ghost.txt", list + "/EOF\n")), 6);
    mdlSSTP::ResetSstpState();
    form = std::make_unique<frmSelGhost>();
  }
  // What the dialog queued since the last look: the viewer's own talk, or a request.
  void collect() {
    // takeQueued empties the queue, so each call sees only what arrived since the previous one.
    for (const queue_testing::Queued& q : queue_testing::takeQueued()) {
      if (q.own)
        calls.push_back({"say", q.script, {}, {}});
      else
        calls.push_back({"send", q.script, q.sender, q.target});
    }
  }
  void TearDown() override {
    // The dialog goes first, before the hooks and tables it may read are cleared.
    form.reset();
    mdlSSTP::ResetSstpState();
    mdlSettings::SetMainGhost(QString());
    mdlGhost::SetRandomSource(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }

  QStringList items() const {
    QStringList out;
    for (int i = 0; i < form->cmbGhostList->count(); ++i) out << form->cmbGhostList->itemText(i);
    return out;
  }
  QStringList labels() const { return {form->lblData[0]->text(), form->lblData[1]->text(), form->lblData[2]->text()}; }
  // Setting the edit text is what the dialog reacts to, as the label tests show.
  void select(const QString& text) { form->cmbGhostList->setEditText(text); }

  TempHome home;
  std::unique_ptr<frmSelGhost> form;
  std::vector<Call> calls;
  double random = 0.0;
};

// With showAll off only ghosts with sakura-action=OK appear (さくら and きり); showAll adds 毒子 and まゆら,
// and the disabled かくれ never shows. The stored primary ghost heads the list even when it is not
// installed.
TEST_F(SelGhost, ListsTheInstalledGhostsFromIndexTwo) {
  struct Case {
    QString mainGhost;
    bool showAll;
    QStringList entries;
  };
  const Case cases[] = {
      {"", false, {"(Default)", kSep, "(Default)", "さくら,うにゅう", "きり,もち"}},
      {"", true, {"(Default)", kSep, "(Default)", "さくら,うにゅう", "毒子,ポチ", "まゆら,ケロ", "きり,もち"}},
      {"毒子,ポチ", false, {"毒子,ポチ", kSep, "(Default)", "さくら,うにゅう", "きり,もち"}},
      {"いない,だれ", true, {"いない,だれ", kSep, "(Default)", "さくら,うにゅう", "毒子,ポチ", "まゆら,ケロ", "きり,もち"}},
  };
  for (const Case& c : cases) EXPECT_EQ(selGhost::ghostListEntries(c.mainGhost, c.showAll), c.entries) << c.mainGhost.toStdString();
}

// Showing fills the list with the stored primary ghost selected; checkAll toggles the filter both
// ways, back to five entries.
TEST_F(SelGhost, FillsTheListWhenShownAndWhenShowAllIsClicked) {
  mdlSettings::SetMainGhost("きり,もち");
  form->show();
  EXPECT_EQ(items(), QStringList({"きり,もち", kSep, "(Default)", "さくら,うにゅう", "きり,もち"}));
  EXPECT_EQ(form->cmbGhostList->currentIndex(), 0);
  EXPECT_EQ(labels(), QStringList({"：→ きり,もち", "きり", ""}));

  form->checkAll->click();
  EXPECT_EQ(items(), QStringList({"きり,もち", kSep, "(Default)", "さくら,うにゅう", "毒子,ポチ", "まゆら,ケロ", "きり,もち"}));
  form->checkAll->click();
  EXPECT_EQ(items().size(), 5);

  // Shown again, the dialog reads the primary ghost as it is now.
  form->hide();
  // Changed while hidden, the setting must be re-read on the next show.
  mdlSettings::SetMainGhost(QString());
  form->show();
  EXPECT_EQ(items().first(), "(Default)");
  EXPECT_EQ(labels(), QStringList({kDefaultHelp, "", ""}));
}

// Selections are trimmed; a name given by sakura2 finds its ghost; a disabled or unknown name
// reads as no ghost; an empty selection keeps the arrow prefix.
TEST_F(SelGhost, LabelsDescribeTheSelection) {
  struct Case {
    QString selection;
    QStringList texts;
  };
  const Case cases[] = {
      {kSep, {kPick, "", ""}},
      {"(Default)", {kDefaultHelp, "", ""}},
      {"  (Default) ", {kDefaultHelp, "", ""}},
      {"さくら,うにゅう", {"：→ さくら,うにゅう", "さくら", "by はるな工房"}},
      {" 春菜,うにゅう", {"：→ 春菜,うにゅう", "さくら", "by はるな工房"}},  // found by sakura2
      {"毒子,ポチ", {"：→ 毒子,ポチ", "毒子", ""}},
      {"かくれ,ねこ", {"：→ かくれ,ねこ", "（ゴースト存在せず）", ""}},  // disabled
      {"だれ", {"：→ だれ", "（ゴースト存在せず）", ""}},
      {"", {"：→ ", "（ゴースト存在せず）", ""}},
  };
  for (const Case& c : cases) {
    // ghostDataTexts gives the three label texts for a selection string.
    const std::array<QString, 3> t = selGhost::ghostDataTexts(c.selection);
    EXPECT_EQ(QStringList({t[0], t[1], t[2]}), c.texts) << c.selection.toStdString();
  }
  // Editing the line updates the labels, and a label left from before is emptied.
  form->show();
  select("さくら,うにゅう");
  EXPECT_EQ(labels(), QStringList({"：→ さくら,うにゅう", "さくら", "by はるな工房"}));
  select("毒子,ポチ");
  EXPECT_EQ(labels(), QStringList({"：→ 毒子,ポチ", "毒子", ""}));
  // Index 1 is the separator.
  form->cmbGhostList->setCurrentIndex(1);
  EXPECT_EQ(labels(), QStringList({kPick, "", ""}));
}

// Set trims the choice, stores "(Default)" as empty, and stores names not installed. The separator
// or a blank entry is refused and the dialog stays open.
TEST_F(SelGhost, SetStoresThePrimaryGhostAndHides) {
  struct Case {
    QString selection;
    bool stored;
    QString mainGhost;
  };
  const Case cases[] = {
      {"毒子,ポチ", true, "毒子,ポチ"},
      {" きり,もち\t", true, "きり,もち"},
      {"いない,だれ", true, "いない,だれ"},  // a ghost that may be installed later
      {"(Default)", true, ""},
      {kSep, false, "前の,ゴースト"},
      {"  ", false, "前の,ゴースト"},
  };
  for (const Case& c : cases) {
    // Reset per case so a refused choice can be checked against a known earlier value.
    mdlSettings::SetMainGhost("前の,ゴースト");
    form->show();
    select(c.selection);
    form->cmdSet->click();
    EXPECT_EQ(mdlSettings::MainGhost(), c.mainGhost) << c.selection.toStdString();
    EXPECT_EQ(form->isHidden(), c.stored) << c.selection.toStdString();
  }
}

TEST_F(SelGhost, CancelHidesWithoutChange) {
  mdlSettings::SetMainGhost("きり,もち");
  form->show();
  select("毒子,ポチ");
  form->cmdCancel->click();
  EXPECT_TRUE(form->isHidden());
  EXPECT_EQ(mdlSettings::MainGhost(), "きり,もち");
  collect();
  EXPECT_TRUE(calls.empty());
}

// The random value picks the script: 0.2, 0.5 and 0.799 each give a different script, while 0.0,
// 0.8 and 0.9999 all give testScript(0). The asserts keep that script to one line of the sakura
// side.
TEST_F(SelGhost, TestButtonQueuesOneOfTheTestScripts) {
  const QString joke = selGhost::testScript(0);
  ASSERT_TRUE(joke.startsWith("\\s[0]"));
  ASSERT_FALSE(joke.contains("\\u")) << "a line of the sakura side";
  ASSERT_FALSE(joke.contains("\\n")) << "one line";
  struct Case {
    double random;
    QString script;
  };
  const Case cases[] = {
      {0.0, joke},
      {0.2, "\\u\\s[10]\\h\\s[6]ただいま演奏中の曲は‥‥‥\\w8\\n\\n「ファイル名」\\w8\\n\\n\\s[5]です♪"},
      {0.5, "\\u\\s[-1]\\h\\s[3]‥‥誰も居ない‥‥\\w8\\w8\\n\\s[6]オドルならいまのうち。\\w4\\w8\\n\\s[5]ランタ　タン♪\\w8\\n"
            "　　　　　　　ランタ　タン♪\\w4\\u\\s[11]ミタヨー？\\w8\\w8\\h\\n\\n\\s[2]！？\\w8\\w8\\s[-1]\\e"},
      {0.799, "\\u\\s[10]\\h\\s[5]きゃはっ♪\\w8\\n\\n%username、\\w8\\s[1]だ～いすき♪"},
      {0.8, joke},
      {0.9999, joke},
  };
  form->show();
  for (const Case& c : cases) {
    calls.clear();
    random = c.random;
    // Padding spaces are trimmed from the target ghost name.
    select(" 毒子,ポチ ");
    form->cmdSSTP->click();
    collect();
    // The queue closes a request's script with "\e".
    const QString queued = c.script.endsWith("\\e") ? c.script : c.script + "\\e";
    EXPECT_EQ(calls, std::vector<Call>({{"send", queued, "", "毒子,ポチ"}})) << c.random;
  }

  // "(Default)" makes the viewer speak itself, the separator queues nothing, and neither hides the
  // dialog.
  calls.clear();
  select("(Default)");
  form->cmdSSTP->click();
  select(kSep);
  form->cmdSSTP->click();
  collect();
  EXPECT_EQ(calls, std::vector<Call>({{"say", "\\s[6]デフォルト設定では私が読み上げます。", {}, {}}}));
  EXPECT_FALSE(form->isHidden());
}

// Activation refills the list and replaces a typed choice with the stored primary ghost.
TEST_F(SelGhost, FillsTheListAgainOnEveryActivation) {
  form->show();
  // Waits until the window is active before sending the synthetic activation event.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  select("毒子,ポチ");
  mdlSettings::SetMainGhost("さくら,うにゅう");
  QEvent activated(QEvent::ActivationChange);
  QCoreApplication::sendEvent(form.get(), &activated);
  EXPECT_EQ(items().first(), "さくら,うにゅう");
  EXPECT_EQ(form->cmbGhostList->currentText(), "さくら,うにゅう");
}

// With showAll on, index 3 is さくら,うにゅう and index 2 is "(Default)".
TEST_F(SelGhost, Screenshot) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->checkAll->click();
  form->cmbGhostList->setCurrentIndex(3);
  ASSERT_EQ(labels(), QStringList({"：→ さくら,うにゅう", "さくら", "by はるな工房"}));
  ASSERT_TRUE(form->grab().save(testing_support::outputPath("sel_ghost.png")));
  form->cmbGhostList->setCurrentIndex(2);
  ASSERT_TRUE(form->grab().save(testing_support::outputPath("sel_ghost_default.png")));
}

}  // namespace
