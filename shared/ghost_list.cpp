#include "ghost_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "shared/datapath.h"
#include "shared/ghost_def.h"
#include "shared/items.h"
#include "shared/message_box.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlGhostList {
namespace {

const QString kMissingName = QStringLiteral("(存在しないファイル)");

struct State {
  QString installFolder = QStringLiteral("Ghost\\");  // as written in the file: "" or ending in "\"
  bool privDir = false;
  bool fmoDefault = true;
  QString listPath;
  QString listFolder;
  ErrorBox errorBox;
  // The list file of the last reading could not be read; saving over it would drop every
  // ghost it names, so it is left alone until a reading succeeds.
  bool unreadable = false;
};

State& st() {
  static State s;
  return s;
}

void defaultErrorBox(const QString& text, const QString& title) {
  suiteBox::show(suiteBox::Request{text, title});
}

QString normalisedFolder(const QString& written) {
  const QString name = InstallFolderName(written);
  return name.isEmpty() ? name : name + QLatin1Char('\\');
}

void resetSettings() {
  State& s = st();
  s.installFolder = QStringLiteral("Ghost\\");
  s.privDir = false;
  s.fmoDefault = true;
}

// A list name that would not read back as one field is quoted; a double quote cannot stand
// inside a quoted field, so it becomes its full-width form.
QString listNameField(QString name) {
  name.replace(QLatin1Char('"'), QChar(0xFF02));
  const bool quote = name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('\r')) ||
                     name.contains(QLatin1Char('\n')) || (!name.isEmpty() && text::isBlank(name[0]));
  return quote ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

// A missing definition's line reads back as the same three fields, whatever its flags and path
// hold (a comma in the flags would otherwise shift every record after it).
void noteMissing(const QString& written, const QString& flags) {
  QString report = mdlGhost::MissingReport();
  if (report.isEmpty()) report = QStringLiteral("[存在しない定義ファイル]\r\n");
  report += QStringLiteral("・") + written + QLatin1String("\r\n");
  const QString line = QStringLiteral("GHOST,") + kMissingName + QLatin1Char(',') + listNameField(flags) + QLatin1String(",\"") +
                       QString(written).replace(QLatin1Char('"'), QChar(0xFF02)) + QLatin1String("\"\r\n");
  mdlGhost::SetMissing(report, mdlGhost::MissingLines() + line);
}

int16_t failedList() {
  State& s = st();
  const ErrorBox& box = s.errorBox ? s.errorBox : ErrorBox(defaultErrorBox);
  box(QStringLiteral("ゴースト設定ファイルでのエラーです。"), QStringLiteral("PLG-LOADER"));
  mdlGhost::ResetGhostTable();
  s.unreadable = true;
  return 0;
}

// A folder path (ending in "/") with its existing parts found without regard to case, so
// that a ghost folder made on Windows is reused rather than doubled.
QString existingFolder(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QString f = folder;
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  const QString found = text::findExisting(f);
  if (found.isEmpty() || !QFileInfo(found).isDir()) return folder;
  return found.endsWith(QLatin1Char('/')) ? found : found + QLatin1Char('/');
}

bool makeFolder(const QString& folder) { return folder.isEmpty() || QDir().mkpath(folder); }

// A folder copied into must lie inside the list folder once links are followed: a ghost folder
// that is a link would otherwise carry the copy anywhere. Standard error says so.
bool insideListFolder(const QString& folder) {
  const QString root = QFileInfo(st().listFolder).canonicalFilePath();
  const QString real = QFileInfo(folder.isEmpty() ? st().listFolder : folder).canonicalFilePath();
  if (!root.isEmpty() && !real.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')))) return true;
  std::fprintf(stderr, "%s: %s leads out of %s; nothing is installed there\n", qPrintable(QCoreApplication::applicationName()),
               qPrintable(QDir::toNativeSeparators(folder)), qPrintable(QDir::toNativeSeparators(st().listFolder)));
  return false;
}

// Two paths naming one file: the same file when both exist, else the same name without
// regard to case.
bool sameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return text::samePathNoCase(fa.absoluteFilePath(), fb.absoluteFilePath());
}

bool copyWhole(const QString& from, const QString& to) {
  const std::optional<QByteArray> bytes = text::readBytesFile(from, std::numeric_limits<qint64>::max());
  return bytes && text::writeBytesFile(to, *bytes);
}

}  // namespace

int16_t LoadGhostList(const QString& listPath) {
  State& s = st();
  resetSettings();
  s.unreadable = false;
  const QString found = text::findFile(listPath);
  s.listPath = found.isEmpty() ? text::nativePath(listPath) : found;
  s.listFolder = text::folderOf(s.listPath);
  mdlGhost::ResetGhostTable();
  if (found.isEmpty()) return mdlGhost::GhostCount();

  const std::optional<QString> content = text::readTextFile(found);
  if (!content) return failedList();
  text::ItemReader reader(*content);
  auto fields = [&](QString* out, int n) {
    for (int i = 0; i < n; ++i) {
      std::optional<QString> f = reader.next();
      if (!f) return false;
      out[i] = *f;
    }
    return true;
  };
  while (std::optional<QString> next = reader.next()) {
    const QString kind = text::trimBlanks(*next);
    if (kind == QLatin1String("INSTALL")) {
      QString f[3];
      if (!fields(f, 3)) return failedList();
      s.privDir = f[0].contains(QLatin1String("PrivDir"), Qt::CaseInsensitive);
      s.fmoDefault = f[1].contains(QLatin1String("FMO"), Qt::CaseInsensitive);
      s.installFolder = normalisedFolder(f[2]);
    } else if (kind == QLatin1String("GHOST") || kind == QLatin1String("#GHOST")) {
      QString f[3];
      if (!fields(f, 3)) return failedList();
      const QString& name = f[0];
      const QString flags = text::properCase(f[1]);
      const QString written = text::trimBlanks(f[2]);
      if (written.isEmpty() || mdlGhost::GhostCount() >= kMaxGhosts) continue;
      // A definition that cannot be read is kept as a missing line, so that saving the list
      // never drops it.
      const int index = mdlGhost::LoadGhostDefinition(text::joinDataPath(s.listFolder, written));
      if (index == 0) {
        noteMissing(written, flags);
        continue;
      }
      mdlGhost::SetGhostListName(index, name == kMissingName ? mdlGhost::GetGhost(index).SakuraName : name);
      mdlGhost::SetGhostPublish(index, flags.contains(QLatin1String("FMO"), Qt::CaseInsensitive));
      mdlGhost::SetGhostEnabled(index, kind == QLatin1String("GHOST"));
    }
  }
  return mdlGhost::GhostCount();
}

bool SaveGhostList() {
  const State& s = st();
  if (s.listPath.isEmpty() || s.unreadable) return false;
  QStringList lines;
  lines << QStringLiteral("INSTALL,") + (s.privDir ? QStringLiteral("PrivDir") : QString()) + QLatin1Char(',') +
               (s.fmoDefault ? QStringLiteral("FMO") : QString()) + QLatin1String(",\"") +
               text::trimBlanks(s.installFolder) + QLatin1Char('"');
  const int count = mdlGhost::GhostCount();
  for (int i = 1; i <= count; ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    if (g.DefinitionPath.isEmpty()) continue;
    lines << (g.Enabled ? QStringLiteral("GHOST,") : QStringLiteral("#GHOST,")) + listNameField(g.ListName) +
                 QLatin1Char(',') + (g.PublishInFMO ? QStringLiteral("FMO") : QString()) + QLatin1String(",\"") +
                 text::dataPathFor(s.listFolder, g.DefinitionPath) + QLatin1Char('"');
  }
  // The missing lines end in a line end of their own; one empty line always follows them.
  lines << mdlGhost::MissingLines();
  lines << QStringLiteral("/EOF");
  return text::writeTextLines(s.listPath, lines);
}

int InstallGhostDefinition(const QString& sourcePath, bool overwrite, QString* error) {
  const State& s = st();
  if (error) error->clear();
  const QString installFolder = existingFolder(text::joinDataPath(s.listFolder, s.installFolder));
  if (!makeFolder(installFolder) || !insideListFolder(installFolder)) return 0;

  const int temp = mdlGhost::LoadGhostDefinition(sourcePath, error);
  if (temp == 0) return 0;
  const mdlGhost::GhostRecord source = mdlGhost::GetGhost(temp);
  const QString fileName = text::fileNameOf(source.DefinitionPath);
  const QString sub = (s.privDir && fileName.size() > 4)
                          ? QStringLiteral("PLG_") + fileName.left(fileName.size() - 4) + QLatin1Char('\\')
                          : QString();
  QString destFolder = existingFolder(text::joinDataPath(s.listFolder, s.installFolder + sub));
  QString destPath = destFolder + fileName;
  const QString existing = text::findFile(destPath);
  if (!existing.isEmpty()) {
    destPath = existing;
    destFolder = text::folderOf(existing);
  }
  if (!existing.isEmpty() && !overwrite && !sameFile(destPath, source.DefinitionPath)) {
    mdlGhost::RemoveGhost(temp);
    return -1;
  }

  bool copied = makeFolder(destFolder) && insideListFolder(destFolder);
  if (copied && !sameFile(destPath, source.DefinitionPath)) copied = copyWhole(source.DefinitionPath, destPath);
  if (copied && !source.SurfaceFilePath.isEmpty()) {
    const QString name = text::fileNameOf(source.SurfaceFilePath);
    QString surfaceDest = text::findFile(destFolder + name);
    if (surfaceDest.isEmpty()) surfaceDest = destFolder + name;
    if (!sameFile(surfaceDest, source.SurfaceFilePath)) copied = copyWhole(source.SurfaceFilePath, surfaceDest);
  }
  mdlGhost::RemoveGhost(temp);
  if (!copied) return 0;

  // Earlier entries of the same file: the first keeps its place, later ones go once the new
  // copy has loaded, so that a failure leaves the table as it was.
  std::vector<int> same;
  for (int i = 1; i <= mdlGhost::GhostCount(); ++i)
    if (sameFile(mdlGhost::GetGhost(i).DefinitionPath, destPath)) same.push_back(i);

  int index = mdlGhost::LoadGhostDefinition(destPath);
  if (index == 0) return 0;
  for (size_t k = same.size(); k-- > 1;) {
    mdlGhost::RemoveGhost(same[k]);
    --index;
  }

  mdlGhost::SetGhostEnabled(index, true);
  if (!same.empty()) {
    const int old = same.front();
    const mdlGhost::GhostRecord before = mdlGhost::GetGhost(old);
    mdlGhost::SetGhostPublish(index, before.PublishInFMO);
    mdlGhost::SetGhostListName(index, before.ListName);
    mdlGhost::SetGhostErrorFlags(index, mdlGhost::GetGhost(index).ErrorFlags & ~mdlGhost::flag::kDuplicate);
    mdlGhost::SwapGhosts(old, index);
    mdlGhost::RemoveGhost(index);
    return old;
  }
  mdlGhost::SetGhostPublish(index, s.fmoDefault);
  mdlGhost::SetGhostListName(index, mdlGhost::GetGhost(index).SakuraName);
  return index;
}

QString InstallFolderName(const QString& typed) {
  QString name = typed;
  name.remove(QLatin1Char('\\'));
  name.remove(QLatin1Char('/'));
  name = text::trimBlanks(name);
  if (name == QLatin1String(".") || name == QLatin1String("..")) name.clear();
  return name;
}

InstallSettings GetInstallSettings() {
  const State& s = st();
  InstallSettings out;
  out.Folder = s.installFolder;
  if (out.Folder.endsWith(QLatin1Char('\\')) || out.Folder.endsWith(QLatin1Char('/'))) out.Folder.chop(1);
  out.PrivDir = s.privDir;
  out.FmoDefault = s.fmoDefault;
  return out;
}

void SetInstallSettings(const QString& folder, bool privDir, bool fmoDefault) {
  State& s = st();
  s.installFolder = normalisedFolder(folder);
  s.privDir = privDir;
  s.fmoDefault = fmoDefault;
}

QString ListPath() { return st().listPath; }
QString ListFolder() { return st().listFolder; }

void SetErrorBox(ErrorBox box) { st().errorBox = std::move(box); }

}  // namespace mdlGhostList
