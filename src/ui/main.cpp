// velmora-undelete: the desktop program. Arguments are disk image files to list beside the drives.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ui/recovery_app.h"
#include "ui/recovery_wizard.h"
#include "ui/translations.h"
#include "ui/ui_resources.h"

namespace {

// Runs the wizard's first page without a display and without taking the single-instance lock,
// lets it load its drive list, and reports whether that worked.
int SelfTest(const QStringList& images) {
  // Message boxes the page raises (no drive on this machine) are printed and closed.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "%s\n", box->text().toLocal8Bit().constData());
      box->reject();
    }
  });
  boxes.start(20);
  velmora::ui::CRecoveryWizard wizard(images);
  bool ok = false;
  QTimer::singleShot(200, &wizard, [&] {
    QDialog* page = wizard.CurrentPage();
    ok = page != nullptr && page->windowTitle() == velmora::ui::UiString(150);
    QCoreApplication::quit();
  });
  wizard.Start();
  QApplication::exec();
  std::puts(ok ? "OK" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool selfTest = false;
  for (int i = 1; i < argc; ++i) selfTest = selfTest || std::strcmp(argv[i], "--self-test") == 0;
  if (selfTest) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  // Before the first text is made, so every page speaks the user's language.
  velmora::ui::InstallTranslations(velmora::ui::LanguageFromEnvironment());
  QApplication::setApplicationName(QStringLiteral("velmora-undelete"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  QApplication::setApplicationDisplayName(velmora::ui::UiString(150));
  QApplication::setWindowIcon(velmora::ui::AppIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(velmora::ui::UiString(150) +
                                   QStringLiteral(" " VELMORA_VERSION));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({QStringLiteral("self-test"),
                    QStringLiteral("Build the first page offscreen, print OK and exit.")});
  parser.addPositionalArgument(QStringLiteral("IMAGE"),
                               QStringLiteral("Disk image files to list beside the drives."),
                               QStringLiteral("[IMAGE...]"));
  parser.process(app);
  const QStringList images = parser.positionalArguments();
  if (parser.isSet(QStringLiteral("self-test"))) return SelfTest(images);

  velmora::ui::CRecoveryApp recovery;
  if (!recovery.InitInstance()) return 1;
  // Between two pages no window is open: the program ends with the wizard, not with a window.
  QApplication::setQuitOnLastWindowClosed(false);
  velmora::ui::CRecoveryWizard wizard(images);
  QObject::connect(&wizard, &velmora::ui::CRecoveryWizard::Finished, &app, &QCoreApplication::quit);
  wizard.Start();
  QApplication::exec();
  return 0;
}
