#pragma once
#include <QString>
#include <cstdint>

// One ghost of one program as announced in an FMO block: the window that takes Direct SSTP
// and the names of its two sides.
struct FMOEntry {
  QString Id;
  int32_t HWnd = 0;
  QString Name;
  QString KeroName;
  bool operator==(const FMOEntry&) const = default;
};
