/*
 * Turns a help topic into a resource path and shows that page in a browser window. ShowTopic
 * resolves the path first, then reuses the help window of the parent's top-level window or makes
 * one, and loads the page into it. An unknown topic therefore leaves an open help window as it
 * was.
 */
#include "ui/help_window.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/translations.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {
constexpr auto kDefaultTopic = "index.htm";
}

QString CHelpWindow::TopicPath(const QString& topic) {
  QString name = topic;
  // "::/a.htm" becomes "a.htm"; "::/" alone becomes empty and so falls to the default topic.
  if (name.startsWith(QLatin1String("::/"))) name = name.mid(3);
  if (name.isEmpty()) name = QString::fromLatin1(kDefaultTopic);
  // Two dots anywhere in the name refuse the topic, so a name cannot climb out of the help folder.
  if (name.contains(QLatin1String(".."))) return {};
  // The page in the program's language, else the English one.
  const QString translated = QStringLiteral(":/help/%1/%2").arg(CurrentLanguage(), name);
  if (CurrentLanguage() != QLatin1String("en") && QFile::exists(translated)) return translated;
  const QString path = QStringLiteral(":/help/") + name;
  return QFile::exists(path) ? path : QString();
}

CHelpWindow::CHelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  // Closing deletes the window, so the next ShowTopic has to make a new one; keep no pointer to it
  // past that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(UiString(150) + QStringLiteral(" - ") + UiString(160));
  setWindowIcon(AppIcon());
  setAccessibleName(UiString(160));
  browser_->setAccessibleName(UiString(160));
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  resize(560, 520);
}

CHelpWindow* CHelpWindow::ShowTopic(QWidget* parent, const QString& topic) {
  const QString path = TopicPath(topic);
  if (path.isEmpty()) return nullptr;
  // One help window per page: it belongs to the page, so it stays usable while the page is modal
  // and goes away with it.
  QWidget* owner = parent != nullptr ? parent->window() : nullptr;
  // Direct children only, so a help window belonging to a nested dialog is not taken. Without an
  // owner nothing is searched and each call makes a new window.
  CHelpWindow* window = owner != nullptr
                            ? owner->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
  if (window == nullptr) window = new CHelpWindow(owner);
  // The path starts with ":/", so the prefix gives "qrc:/help/…", the URL form of the same
  // resource.
  window->browser_->setSource(QUrl(QStringLiteral("qrc") + path));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace velmora::ui
