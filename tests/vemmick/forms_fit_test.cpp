// Every text of Vemmick's windows has the room it needs, empty and with a ghost loaded.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/platform_support.h"
#include "platform/shell.h"
#include "platform/suite_folder.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "test_support.h"
#include "text_fit.h"
#include "vemmick/frm_errmsg.h"
#include "vemmick/frm_main.h"

// The first call reruns this whole test in a child process with a Japanese LANG, and fails here if
// that run fails; inside the rerun it returns at once.
TEST(TextFits, EveryVemmickForm) {
  textFit::alsoOnJapaneseDesktop();
  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  // Message boxes take their default answer and desktop opening is faked, so no dialog or outside
  // program appears while forms are shown.
  platform::setSuiteFolder(home.path());
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  platform::setDesktopOpener([](const QUrl&) { return true; });
  // 576 by 640 gives 12 by 10, 120 sprites, so the sheet view and its scroll bar are shown.
  QImage sheet(576, 640, QImage::Format_RGB32);
  sheet.fill(QColor(250, 240, 230));
  ASSERT_TRUE(sheet.save(home.file(QStringLiteral("good.png"))));
  // Every line the data panel shows, filled; one unknown key so that the error button shows.
  const QString path = home.write(QStringLiteral("good.txt"),
                                  QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\nsakura=とても長い名前のゴーストさん\n"
                                                 "unyu=その相方のうにゅうさん\nsakura2=本当の名前はもっと長い春菜\n"
                                                 "craftman=Someone with a long name\nupdate=2003/07/09\n"
                                                 "url=http://example.org/a/rather/long/address/\nhpname=A home page of some length\n"
                                                 "supported=f\nsakura-action=OK\nsurfacefile=good.png\nunknownkey=1\n"
                                                 "surface=0-11:*\n20:0\n21:0\n"));
  QStringList problems;
  {
    // Checked twice: empty after Form_Load, then with the long-named definition loaded, so the
    // labels hold their longest text.
    frmMain form;
    form.Form_Load(QString());
    problems += textFit::check(&form, QStringLiteral("vemmick-empty"));
    form.LoadDefinition(path);
    problems += textFit::check(&form, QStringLiteral("vemmick-loaded"));
    form.hide();
  }
  {
    frmErrmsg report([] { return QStringLiteral(" [エラー]:a\r\n [警　告]:b\r\n"); });
    report.Form_Load();
    problems += textFit::check(&report, QStringLiteral("vemmick-report"));
    report.hide();
  }
  // The process-wide hooks and the SSTP client settings that the form set are cleared before the
  // result is reported.
  suiteBox::setHandler({});
  platform::setDesktopOpener({});
  mdlSstpClient::SetClientOptions({});
  mdlSstpClient::SetClientWindow(0);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
