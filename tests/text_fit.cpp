#include "text_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QFontMetrics>
#include <QtMath>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "shared/elided_label.h"
#include "shared/picture_box.h"
#include "test_support.h"

namespace textFit {

namespace {

// One run of text in a widget: what it needs, the room the style gives it, and where it is
// drawn (widget coordinates).
struct Piece {
  QString text;
  QSize need;
  QRect room;
  QRect drawn;
};

QString describe(const QWidget* w, const QString& text) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
  QString shown = text;
  shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  if (shown.size() > 40) shown = shown.left(40) + QStringLiteral("...");
  return name + QStringLiteral(" \"") + shown + QLatin1Char('"');
}

// The room a text takes: its advance, and its lines measured exactly (whole-pixel metrics
// round ascent and descent up separately and so ask a pixel more than the glyphs reach).
QSize textSize(const QFont& font, int flags, const QString& text) {
  const QSizeF exact = QFontMetricsF(font).size(flags, text);
  return QSize(qCeil(exact.width() - 0.01), qCeil(exact.height() - 0.01));
}

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

Piece placed(const QWidget* w, const QString& text, QSize need, const QRect& room, Qt::Alignment align) {
  Piece p{text, need, room, QStyle::alignedRect(w->layoutDirection(), align, need, room)};
  return p;
}

void labelPieces(const QLabel* l, QList<Piece>& out) {
  // A label that shortens what does not fit is measured by what it draws.
  const auto* elided = qobject_cast<const ElidedLabel*>(l);
  const QString text = elided ? elided->shownText() : l->text();
  if (text.trimmed().isEmpty() || !l->pixmap().isNull()) return;
  QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const QFontMetrics fm(l->font());
  int indent = l->indent();
  if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (a & Qt::AlignRight) room.setRight(room.right() - indent);
    if (a & Qt::AlignTop) room.setTop(room.top() + indent);
    if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  QSize need;
  const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) {
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    if (l->wordWrap()) doc.setTextWidth(room.width());
    need = QSize(qCeil(l->wordWrap() ? doc.idealWidth() : doc.size().width()), qCeil(doc.size().height()));
  } else {
    int flags = Qt::TextExpandTabs | (l->buddy() ? Qt::TextShowMnemonic : 0);
    if (l->wordWrap()) {
      need = fm.boundingRect(QRect(0, 0, room.width(), INT_MAX / 4), flags | Qt::TextWordWrap, text).size();
    } else {
      need = textSize(l->font(), flags, text);
    }
  }
  out << placed(l, text, need, room, l->alignment());
}

QSize withIcon(QSize need, const QAbstractButton* b) {
  if (b->icon().isNull()) return need;
  return QSize(need.width() + b->iconSize().width() + 4, std::max(need.height(), b->iconSize().height()));
}

void buttonPieces(const QAbstractButton* b, QList<Piece>& out) {
  const QString text = b->text();
  if (text.isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = text;
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  const QSize need = withIcon(textSize(b->font(), Qt::TextShowMnemonic, text), b);
  QStyle* st = b->style();
  if (qobject_cast<const QCheckBox*>(b)) {
    out << placed(b, text, need, st->subElementRect(QStyle::SE_CheckBoxContents, &opt, b), Qt::AlignLeft | Qt::AlignVCenter);
  } else if (qobject_cast<const QRadioButton*>(b)) {
    out << placed(b, text, need, st->subElementRect(QStyle::SE_RadioButtonContents, &opt, b), Qt::AlignLeft | Qt::AlignVCenter);
  } else if (const auto* push = qobject_cast<const QPushButton*>(b)) {
    if (push->autoDefault() || push->isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
    // The style keeps its button margin around the text: half of it on either side.
    const int margin = st->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2;
    const QRect contents = st->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    out << placed(b, text, need, contents.adjusted(margin, 0, -margin, 0), Qt::AlignCenter);
  }
}

void tabPieces(const QTabBar* bar, QList<Piece>& out) {
  const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
  for (int i = 0; i < bar->count(); ++i) {
    if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
    QSize need = textSize(bar->font(), Qt::TextShowMnemonic, bar->tabText(i));
    need.rwidth() += space;
    const QRect room = bar->tabRect(i);
    out << placed(bar, bar->tabText(i), need, room, Qt::AlignCenter);
  }
}

void groupBoxPieces(const QGroupBox* g, QList<Piece>& out) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // The style places the title where its own text width says; it must lie inside the box.
  const QSize need = textSize(g->font(), Qt::TextShowMnemonic, g->title());
  Piece p{g->title(), need, g->rect(), QRect(label.topLeft(), label.size().expandedTo(need))};
  out << p;
}

QList<Piece> piecesOf(const QWidget* w) {
  QList<Piece> out;
  if (const auto* l = qobject_cast<const QLabel*>(w)) labelPieces(l, out);
  else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) buttonPieces(b, out);
  else if (const auto* t = qobject_cast<const QTabBar*>(w)) tabPieces(t, out);
  else if (const auto* g = qobject_cast<const QGroupBox*>(w)) groupBoxPieces(g, out);
  return out;
}

// Panels hold other controls and may lie under or over them on purpose (a settings panel
// raised over the list); the controls themselves may not cover each other's text.
bool isPanel(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w)) return true;
  const char* cls = w->metaObject()->className();
  const bool plain = qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0 || qstrcmp(cls, "QStackedWidget") == 0 ||
                     qstrcmp(cls, "QTabWidget") == 0 || qstrcmp(cls, "QScrollArea") == 0;
  return plain && !w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// The four sides of `r`, `width` pixels wide inwards.
QList<QRect> ring(const QRect& r, int width) {
  return {QRect(r.left(), r.top(), r.width(), width), QRect(r.left(), r.bottom() - width + 1, r.width(), width),
          QRect(r.left(), r.top(), width, r.height()), QRect(r.right() - width + 1, r.top(), width, r.height())};
}

// Where a sibling paints over others (parent coordinates), and whether it does so from below
// too: the text of a label or box (transparent around it; text over text is lost either way),
// the outline of a bare frame or shape, the whole rectangle of anything else.
struct Cover {
  QList<QRect> rects;
  bool fromBelow = false;
};
Cover coverOf(const QWidget* s) {
  Cover c;
  if (isPanel(s)) return c;
  if (const auto* shape = qobject_cast<const ShapeBox*>(s)) {
    c.rects = ring(s->geometry(), shape->borderWidth());
    return c;
  }
  if (qstrcmp(s->metaObject()->className(), "QFrame") == 0 && !s->autoFillBackground()) {
    c.rects = ring(s->geometry(), std::max(1, qobject_cast<const QFrame*>(s)->frameWidth()));
    return c;
  }
  const bool transparent = (qobject_cast<const QLabel*>(s) || qobject_cast<const QCheckBox*>(s) ||
                            qobject_cast<const QRadioButton*>(s)) &&
                           !s->autoFillBackground();
  if (!transparent) {
    c.rects << s->geometry();
    return c;
  }
  c.fromBelow = true;
  for (const Piece& p : piecesOf(s)) c.rects << p.drawn.intersected(p.room).translated(s->pos());
  return c;
}

bool isScrolledViewport(const QWidget* w) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return area && area->viewport() == w;
}

void checkWidget(QWidget* form, QWidget* w, QStringList& problems) {
  for (const Piece& p : piecesOf(w)) {
    const QString who = describe(w, p.text);
    if (p.need.width() > p.room.width() || p.need.height() > p.room.height()) {
      problems << who + QStringLiteral(" needs ") + sizeText(p.need) + QStringLiteral(" but has ") + sizeText(p.room.size());
      continue;
    }
    const QRect shown = p.drawn.intersected(p.room);
    if (shown.isEmpty()) continue;
    if (!w->rect().contains(shown)) {
      problems << who + QStringLiteral(" runs out of its own widget (") + sizeText(w->size()) + QLatin1Char(')');
      continue;
    }
    // Every parent up to the form shows only its own rectangle; a scrolled view shows the rest by scrolling.
    bool cut = false;
    for (QWidget* a = w->parentWidget(); a && !cut; a = a == form ? nullptr : a->parentWidget()) {
      if (isScrolledViewport(a)) break;
      const QRect inA(w->mapTo(a, shown.topLeft()), shown.size());
      // Wholly outside is hidden on purpose (a window folded to its top part); partly is cut.
      if (!a->rect().intersects(inA)) {
        cut = true;
      } else if (!a->rect().contains(inA)) {
        problems << who + QStringLiteral(" is cut by its parent ") + describe(a, QString()) + QStringLiteral(" (") +
                        sizeText(a->size()) + QLatin1Char(')');
        cut = true;
      }
    }
    if (cut || !w->parentWidget() || w == form) continue;
    const QRect inParent = shown.translated(w->pos());
    // Children are stacked in their order: a later sibling is drawn over an earlier one.
    const QObjectList& siblings = w->parentWidget()->children();
    const qsizetype own = siblings.indexOf(w);
    for (qsizetype i = 0; i < siblings.size(); ++i) {
      auto* s = qobject_cast<QWidget*>(siblings[i]);
      if (!s || s == w || !s->isVisible() || s->isWindow()) continue;
      const Cover cover = coverOf(s);
      if (i < own && !cover.fromBelow) continue;
      for (const QRect& c : cover.rects) {
        if (c.intersects(inParent)) {
          problems << who + QStringLiteral(" overlaps ") + describe(s, piecesOf(s).isEmpty() ? QString() : piecesOf(s).first().text);
          break;
        }
      }
    }
  }
}

}  // namespace

QStringList cutTexts(QWidget* form) {
  QStringList problems;
  QList<QWidget*> widgets{form};
  widgets += form->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (!w->isVisible() || (w != form && w->isWindow())) continue;
    checkWidget(form, w, problems);
  }
  return problems;
}

QStringList check(QWidget* form, const QString& name) {
  form->show();
  QApplication::processEvents();
  const bool japanese = qEnvironmentVariable("LANG").startsWith(QLatin1String("ja"));
  form->grab().save(testing_support::outputPath(name + (japanese ? QStringLiteral("-ja.png") : QStringLiteral(".png"))), "PNG");
  QStringList problems;
  for (const QString& p : cutTexts(form)) problems << name + QStringLiteral(": ") + p;
  return problems;
}

QProcessEnvironment japaneseDesktop() {
  QProcessEnvironment env;
  env.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
  // Anything that would outrank LANG for the font choice is left out.
  for (const char* k : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"}) env.insert(QString::fromLatin1(k), QString());
  return env;
}

void alsoOnJapaneseDesktop() {
  if (testing_support::inRerun()) return;
  const testing_support::ChildRun ja = testing_support::rerunThisTest(japaneseDesktop());
  EXPECT_EQ(ja.exitCode, 0) << "on a Japanese desktop (LANG=ja_JP.UTF-8):\n" << ja.output.toStdString();
}

}  // namespace textFit
