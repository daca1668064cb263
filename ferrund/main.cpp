#include <QApplication>
#include <QHostAddress>

#include <cstdio>
#include <optional>

#include "ferrund/frm_receiver.h"
#include "shared/app_start.h"
#include "shared/message_box.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Ferrund");
  info.command = QStringLiteral("ferrund");
  info.usage = QStringLiteral(
      "ferrund [--home DIR] [--bind ADDRESS]\n"
      "Takes SSTP requests over TCP (ports 9801 and 9821) and relays their scripts as Direct SSTP\n"
      "to a mascot program found in the FMO.\n"
      "  --home DIR      use DIR as the suite folder\n"
      "  --bind ADDRESS  listen on ADDRESS (for example 0.0.0.0) instead of the loopback addresses\n"
      "  --help          show this text");
  info.valueOptions = {QStringLiteral("--bind")};
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& a) {
    std::optional<QHostAddress> bind;
    const QString given = a.value(QStringLiteral("--bind"));
    if (!given.isEmpty()) {
      QHostAddress address;
      if (!address.setAddress(given)) {
        std::fprintf(stderr, "ferrund: --bind %s is no IP address\n", qPrintable(given));
        return 2;
      }
      bind = address;
    }
    frmReceiver window(bind);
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
