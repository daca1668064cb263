#pragma once
// Notices when another program (Kavrel) saves the ghost list: the file is watched, and watched
// again after a save replaced it by a new file; the folder is watched for a list that appears.
// What the viewer itself wrote or read is remembered and does not count as a change.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class GhostListWatch : public QObject {
  Q_OBJECT
 public:
  // A save touches the file several times (write, rename); one change is reported after it settled.
  static constexpr int kSettleMs = 250;

  explicit GhostListWatch(QObject* parent = nullptr);
  // Watches the list at `listPath` (under either spelling of its name); what it holds now counts as seen.
  void watch(const QString& listPath);
  QString listPath() const { return path_; }
  // The list as it is now counts as seen (the viewer has just written or read it).
  void remember();

 Q_SIGNALS:
  // The list on disk differs from what was last seen.
  void changed();

 private:
  void arm();
  void check();
  std::optional<QString> current() const;

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString path_;
  std::optional<QString> seen_;
};
