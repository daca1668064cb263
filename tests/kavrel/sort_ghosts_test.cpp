/*
 * Checks the ghost table sort. The fixture's load writes one ghost definition per Entry and one
 * list file into a temporary home, then loads them; order reads the table back as definition base
 * names. Each case sorts with a key number and an FMO-first flag and compares the resulting order.
 * The cases cover key 0 by path, disabled entries, key 1 by name text, key 2 by version text with
 * a path tie-break, FMO grouping and a "(default)" list name that stays on top. A second test
 * sorts by the definition file's modification time.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "kavrel/sort_ghosts.h"
#include "kavrel_test_support.h"

using testing_support::TempHome;

namespace {

// One ghost to write. Name, sakura and update go into the definition. The enabled and fmo flags
// and the list name go into its list line.
struct Entry {
  QString file;   // also the definition's name
  QString sakura;
  QString update;
  bool enabled = true;
  bool fmo = false;
  QString listName = {};
};

class Sort : public ::testing::Test {
 protected:
  // Every definition is written before the list, and the list is written once at the end. The
  // assertion then fails the case if the loader takes a different number of ghosts than were
  // given.
  void load(const std::vector<Entry>& entries) {
    QStringList lines;
    for (const Entry& e : entries) {
      kavrelTest::GhostSpec g;
      g.name = e.file;
      g.sakura = e.sakura;
      // An empty update writes no key line at all, so the ghost has no version text.
      g.keys = e.update.isEmpty() ? QString() : QStringLiteral("update=") + e.update;
      g.cols = 0;
      kavrelTest::writeGhost(home, g);
      lines << kavrelTest::listLine(e.file, e.enabled, e.fmo, e.listName);
    }
    kavrelTest::writeList(home, lines);
    ASSERT_EQ(kavrelTest::loadHome(home), static_cast<int>(entries.size()));
  }
  QStringList order() const {
    QStringList out;
    // The table is 1-based and runs through GhostCount inclusive. baseName drops the folder and
    // the extension, so ghosts/a/a.txt reads as "a".
    for (int i = 1; i <= mdlGhost::GhostCount(); ++i) out << QFileInfo(mdlGhost::GetGhost(i).DefinitionPath).baseName();
    return out;
  }
  TempHome home;
};

}  // namespace

TEST_F(Sort, KeysFmoFirstAndTheDefaultEntry) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int key;
    bool fmoFirst;
    QStringList expected;
  };
  // Version case: b and a both hold 2020/05/01 and c holds 2020/01/01, so c comes first and the
  // path puts a before b. With "(default)" as its list name, z keeps the top even though its path
  // sorts last; with plain "default", z drops to the end.
  const std::vector<Case> cases = {
      {"path, upper case",
       {{"c", u"ア"_qs, "2020/01/01"}, {"A", u"イ"_qs, "2021/01/01"}, {"b", u"ウ"_qs, "2019/01/01"}},
       0, false, {"A", "b", "c"}},
      {"disabled entries sink",
       {{"a", u"ア"_qs, ""}, {"b", u"イ"_qs, "", false}, {"c", u"ウ"_qs, ""}},
       0, false, {"a", "c", "b"}},
      {"name as full-width text: half-width kana sorts with its wide form",
       {{"x", u"ｳ"_qs, ""}, {"y", u"ア"_qs, ""}, {"z", u"イ"_qs, ""}},
       1, false, {"y", "z", "x"}},
      {"version text, equal keys by path",
       {{"b", u"ア"_qs, "2020/05/01"}, {"c", u"イ"_qs, "2020/01/01"}, {"a", u"ウ"_qs, "2020/05/01"}},
       2, false, {"c", "a", "b"}},
      {"FMO first, then key",
       {{"a", u"ア"_qs, "", true, false}, {"b", u"イ"_qs, "", true, true}, {"c", u"ウ"_qs, "", true, true}},
       0, true, {"b", "c", "a"}},
      {"without FMO first the flag is ignored",
       {{"c", u"ア"_qs, "", true, true}, {"a", u"イ"_qs, "", true, false}},
       0, false, {"a", "c"}},
      {"(default) keeps the top",
       {{"z", u"ア"_qs, "", true, false, "(default)"}, {"b", u"イ"_qs, ""}, {"a", u"ウ"_qs, ""}},
       0, false, {"z", "a", "b"}},
      {"any other first entry sorts like the rest",
       {{"z", u"ア"_qs, "", true, false, "default"}, {"b", u"イ"_qs, ""}, {"a", u"ウ"_qs, ""}},
       0, false, {"a", "b", "z"}},
  };
  // The same home is reused, and each load rewrites the list file. The count assertion inside load
  // checks that only this case's entries were loaded.
  for (const Case& c : cases) {
    load(c.entries);
    mdlSortGhosts::SortGhostTable(c.key, c.fmoFirst);
    EXPECT_EQ(order(), c.expected) << c.what;
  }
}

TEST_F(Sort, FileDateOrdersByTimeAndMissingFilesFirst) {
  load({{"new", u"ア"_qs, ""}, {"old", u"イ"_qs, ""}, {"gone", u"ウ"_qs, ""}});
  auto touch = [&](const QString& name, const QDateTime& t) {
    QFile f(home.file("ghosts/" + name + "/" + name + ".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
  };
  // 9 o'clock before 10 o'clock, which an unpadded hour would get wrong.
  touch("new", QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
  touch("old", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  // The definition of "gone" is deleted after loading, so its entry is still in the table with no
  // file behind it. The expected order puts it ahead of even the oldest time.
  QFile::remove(home.file("ghosts/gone/gone.txt"));
  mdlSortGhosts::SortGhostTable(mdlSortGhosts::kByFileDate, false);
  EXPECT_EQ(order(), (QStringList{"gone", "old", "new"}));
}
