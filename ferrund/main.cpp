/*
 * Starts the relay. It reads --bind, --ports and --allow-origin, builds the receiver window from
 * them and runs the Qt event loop until it quits. A bad option value ends the program with status
 * 2 before any window exists. A window that fails to load ends it with status 1 after its error is
 * shown. Listeners that open are reported on standard output and listeners that fail on standard
 * error, through the window's signals.
 */
#include <QApplication>
#include <QHostAddress>

#include <cstdio>
#include <optional>
#include <vector>

#include "ferrund/ferrund_icon.h"
#include "ferrund/frm_receiver.h"
#include "shared/app_start.h"
#include "shared/message_box.h"

namespace {

// "P0[,P1[,P2]]": each a port from 0 (one the system picks) to 65535.
std::optional<std::vector<int32_t>> readPorts(const QString& text) {
  // The text is split on commas alone, so in "9801, 0" the second part is " 0", which trimming
  // turns into port 0. More than kListenerCount parts fail at once. An empty text is one empty
  // part, which does not parse.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() > mdlRelay::kListenerCount) return std::nullopt;
  std::vector<int32_t> ports;
  for (const QString& p : parts) {
    bool ok = false;
    // toUInt rejects a sign, so "-1" fails here instead of wrapping. 65536 parses but fails the
    // range check.
    const uint n = p.trimmed().toUInt(&ok, 10);
    if (!ok || n > 65535) return std::nullopt;
    ports.push_back(static_cast<int32_t>(n));
  }
  return ports;
}

}  // namespace

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Ferrund");
  info.command = QStringLiteral("ferrund");
  info.usage = QStringLiteral(
      "ferrund [--home DIR] [--bind ADDRESS] [--ports P0[,P1[,P2]]] [--allow-origin ORIGIN]...\n"
      "Takes SSTP requests over TCP (ports 9801 and 9821) and relays them as Direct SSTP to a mascot\n"
      "program found in the FMO.\n"
      "A plain SSTP client is answered \"SSTP/1.4 200 OK\" as soon as its request is whole, whatever\n"
      "the mascot makes of it. An HTTP client posts the request to /api/sstp/v1 on the same ports and\n"
      "gets the mascot's own response as the body (web pages: see --allow-origin).\n"
      "  --home DIR             use DIR as the suite folder\n"
      "  --bind ADDRESS         listen on ADDRESS (for example 0.0.0.0) instead of the loopback addresses\n"
      "  --ports P0[,P1[,P2]]   the ports of the listeners named (0: a free port the system picks); the\n"
      "                         others stay off. Each port opened is printed as \"listener I: port P\"\n"
      "  --allow-origin ORIGIN  let web pages of ORIGIN (https://example.org) post requests; pages of\n"
      "                         this machine and file:// pages may always. Repeatable\n"
      "  --help                 show this text\n"
      "  --version              print the version number");
  info.valueOptions = {QStringLiteral("--bind"), QStringLiteral("--ports"), QStringLiteral("--allow-origin")};
  info.icon = FerrundIconMark();
  info.desktopFileName = QStringLiteral("ferrund");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& a) {
    std::optional<QHostAddress> bind;
    const QString given = a.value(QStringLiteral("--bind"));
    if (!given.isEmpty()) {
      QHostAddress address;
      // setAddress takes only a literal address, so a host name such as "localhost" is refused
      // here.
      if (!address.setAddress(given)) {
        std::fprintf(stderr, "ferrund: --bind %s is no IP address\n", qPrintable(given));
        return 2;
      }
      bind = address;
    }
    std::optional<std::vector<int32_t>> ports;
    if (a.values.count(QStringLiteral("--ports"))) {
      ports = readPorts(a.value(QStringLiteral("--ports")));
      if (!ports) {
        std::fprintf(stderr, "ferrund: --ports %s is not one to three ports from 0 to 65535, separated by commas\n",
                     qPrintable(a.value(QStringLiteral("--ports"))));
        return 2;
      }
    }
    frmReceiver window(bind);
    // Without --ports the window's ports are left as they are.
    if (ports) window.SetListenerPorts(*ports);
    window.SetAllowedOrigins(a.all(QStringLiteral("--allow-origin")));
    // These signals are connected before Form_Load, so a listener that opens or fails while the
    // form loads is already reported. The flush makes the port line reach a reader on a pipe at
    // once; there standard output is otherwise block buffered.
    QObject::connect(&window, &frmReceiver::ListenerOpened, [](int i, int port) {
      std::printf("listener %d: port %d\n", i, port);
      std::fflush(stdout);
    });
    QObject::connect(&window, &frmReceiver::ListenerFailed, [](int i, int port, const QString& why) {
      std::fprintf(stderr, "ferrund: listener %d cannot open port %d: %s\n", i, port, qPrintable(why));
    });
    QString error;
    if (!window.Form_Load(&error)) {
      // Without a window of its own no viewer would answer what it relays.
      std::fprintf(stderr, "ferrund: %s\n", qPrintable(error));
      suiteBox::message(error, suiteBox::Icon::Critical);
      return 1;
    }
    window.show();
    return QApplication::exec();
  });
}
