/*
 * Opens the standard streams as Qt devices, output and error unbuffered, and returns sstpSend::run
 * on the arguments after the program name.
 */
#include "sstp_send/sstp_send.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QFile in, out, err;
  in.open(stdin, QIODevice::ReadOnly);
  out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
  err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
  return sstpSend::run(app.arguments().mid(1), in, out, err);
}
