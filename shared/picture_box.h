#pragma once
// A picture area with persistent drawing: everything is drawn into a back buffer that keeps
// its content, and the screen is only told to repaint. Coordinates are those of the inner
// area (inside the single-line border when there is one), in pixels of the widget; the back
// buffer holds as many device pixels per pixel as the screen has, so that text and lines stay
// sharp on a scaled screen (painters on it take widget pixels).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The back buffer follows the widget's size and screen at once, even while the widget is
  // hidden (Qt delivers resize events to hidden widgets only when they are shown).
  QImage& image() {
    fitImage();
    return image_;
  }
  const QImage& image() const {
    fitImage();
    return image_;
  }
  // Size of the drawing area: the widget less its border.
  int scaleWidth() const { return areaSize().width(); }
  int scaleHeight() const { return areaSize().height(); }

  void setBorder(bool single);
  bool hasBorder() const { return border_; }
  QColor backColor() const { return back_; }
  // Takes effect for the next cls(); what is drawn stays.
  void setBackColor(const QColor& c) { back_ = c; }
  QColor foreColor() const { return fore_; }
  void setForeColor(const QColor& c) { fore_ = c; }
  const QFont& drawFont() const { return drawFont_; }
  void setDrawFont(const QFont& f) { drawFont_ = f; }
  // Halftone (colour-averaging) stretching for paintPicture.
  void setSmoothStretch(bool on) { smooth_ = on; }

  // Erases the whole area to the background colour.
  void cls();
  // Shows what was drawn now instead of at the next paint.
  void refresh();
  // A filled box between two corners, both included.
  void fillBox(int x1, int y1, int x2, int y2, const QColor& c);
  // The outline of a box between two corners, both included, `width` pixels wide inwards.
  void box(int x1, int y1, int x2, int y2, const QColor& c, int width = 1);
  void line(int x1, int y1, int x2, int y2, const QColor& c);
  // Text whose cell top-left corner is (x, y), in the draw font and the given colour.
  void print(int x, int y, const QString& text, const QColor& c);
  // Text in the fore colour.
  void print(int x, int y, const QString& text) { print(x, y, text, fore_); }
  // Copies (and scales) part of a picture into the area.
  void paintPicture(const QImage& src, const QRect& dst, const QRect& srcRect);
  // Moves the band of rows starting at `fromY` up to `toY`; what it leaves keeps its pixels.
  void moveRowsUp(int fromY, int toY);
  // ORs or ANDs a picture over the area from (0, 0): the two steps of a masked logo.
  void blendOr(const QImage& src);
  void blendAnd(const QImage& src);

  bool savePng(const QString& path) const;

 Q_SIGNALS:
  void mousePressed(Qt::MouseButton button, int x, int y);
  void mouseReleased(Qt::MouseButton button, int x, int y);
  void mouseMoved(Qt::MouseButtons buttons, int x, int y);
  void doubleClicked(Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void fitImage() const;
  QSize areaSize() const;
  QPoint inner(const QPointF& p) const;

  mutable QImage image_;
  bool border_ = false;
  bool smooth_ = false;
  QColor back_ = QColor(255, 255, 255);
  QColor fore_ = QColor(0, 0, 0);
  QFont drawFont_;
};

// A frame drawn as a rectangle outline over whatever lies below it; it takes no clicks.
class ShapeBox : public QWidget {
  Q_OBJECT
 public:
  explicit ShapeBox(QWidget* parent = nullptr);
  void setBorderColor(const QColor& c);
  void setBorderWidth(int w);
  QColor borderColor() const { return color_; }
  int borderWidth() const { return width_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor color_ = QColor(0, 15, 0);
  int width_ = 1;
};
