#pragma once
// The platform tests' own rule for an empty FMO block, as every caller of the block gives one:
// a NUL at kTextAt, where the tests write their text. The block itself knows no layout.
#include <QByteArrayView>

namespace platform_testing {

inline constexpr qsizetype kTextAt = 4;

inline bool emptyText(QByteArrayView block) { return block.size() > kTextAt && block[kTextAt] == '\0'; }

}  // namespace platform_testing
