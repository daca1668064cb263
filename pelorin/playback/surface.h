#pragma once
// The two surface areas of the main window: surface numbers resolved to sprites of the ghost's
// sheet, the cache of loaded sheets, the marks in the corners and the surface number label.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

class PictureBox;

namespace mdlSurface {

struct SurfaceState {
  int16_t Surface[2] = {0, 10};  // requested surface number per side
  int SpriteIndex[2] = {0, 10};
  int16_t CurrentGhost = 1;  // ghost table index whose surfaces are shown
  QString GhostText;         // ghost identification of the running request
  int SurfaceSlot = 0;
  bool GhostMissing = false;
  int16_t SurfaceScale = 2;
};
SurfaceState& State();

// The window's picSuf(side); nullptr detaches it (drawing then does nothing).
void Attach(int side, PictureBox* pic);
PictureBox* Attached(int side);

// Slot 0 is the built-in ghost's sheet; slots 1..5 exist from the start. Called again (the
// setting changed), it keeps what is loaded within the new size.
void InitSurfaceCache(int16_t surfaceBufferId);
int CacheSize();
// An empty picture for a slot that does not exist.
const QImage& CachePicture(int slot);
QString CachePath(int slot);
// The slot holding the sheet at `path`, loading it when needed; -1 when it cannot be loaded
// (and always with `flush`, which forgets every loaded path).
int LoadSurfaceSheet(const QString& path, bool flush = false);

QString GhostIdPart(const QString& text, int which);
int SubstituteSurface(int n, const QString& name, int side);

void ShowSurface(int side);
void DrawSurface(int side);
void DrawSandStorm(PictureBox& area);

// Values in [0, 1) for the sand storm; nullptr restores the default generator.
void SetRandomSource(std::function<double()> uniform01);
// State, cache and attached pictures back to their start (tests).
void ResetSurfaces();

}  // namespace mdlSurface
