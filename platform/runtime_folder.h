#pragma once
// The per-user folder that holds window endpoints (wnd/), FMO blocks (fmo/) and named
// mutexes (mutex/): $XDG_RUNTIME_DIR/sakura, or /tmp/sakura-UID without that variable.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

enum class RuntimeSubfolder { Windows, Blocks, Mutexes };

struct RuntimeFolder {
  QByteArray path;  // native bytes, without a trailing "/"; empty when refused
  QString error;    // why the folder cannot be used; empty when it can
  bool ok() const { return error.isEmpty(); }
};

// Where the folder is, without creating or checking anything.
QByteArray runtimeFolderPath();

// The folder with its subfolders, created with mode 0700 when missing. A folder that is not
// a real folder of this user closed to group and others is refused: nothing is created or
// read in it, and the error says what is wrong.
RuntimeFolder openRuntimeFolder();

// Once found good, the folder is only checked for being the same and still private. A caller
// that finds a subfolder gone calls this, and the next open makes everything anew.
void forgetRuntimeFolder();

// Path of the object `encodedName` in a subfolder, or empty with `error` set.
QByteArray runtimeObjectPath(RuntimeSubfolder sub, const QByteArray& encodedName, QString* error = nullptr);

// A name from settings or dialogs made safe as a file name: every byte of its UTF-8 form
// outside A-Z a-z 0-9 - _ becomes %XX (upper-case hex).
QByteArray encodeRuntimeName(QStringView name);

}  // namespace platform
