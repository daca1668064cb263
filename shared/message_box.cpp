/*
 * Every box goes through show, which fills an empty title. It then hands the request to the
 * installed handler, or, while ending or without one, writes it to standard error.
 */
#include "message_box.h"

#include <QCoreApplication>

#include <cstdio>

namespace suiteBox {
namespace {

Handler g_handler;
bool g_ending = false;

Answer toStandardError(const Request& r) {
  // CR LF becomes LF so that the text prints as plain lines.
  std::fprintf(stderr, "%s: %s\n", qPrintable(r.title), qPrintable(QString(r.text).replace(QLatin1String("\r\n"), QLatin1String("\n"))));
  return r.defaultAnswer;
}

}  // namespace

void setHandler(Handler handler) { g_handler = std::move(handler); }

void setEnding(bool ending) { g_ending = ending; }
bool ending() { return g_ending; }

Answer show(Request request) {
  if (request.title.isEmpty()) request.title = QCoreApplication::applicationName();
  if (g_ending || !g_handler) return toStandardError(request);
  return g_handler(request);
}

}  // namespace suiteBox
