// The program's help: the pages under res/help shown in a browser window of our own.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace velmora::ui {

class CHelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows `topic` ("undeleteselectdisk.htm", "::/undeleteselectdisk.htm", or empty for the
  // default topic) in the help window of `parent`'s top-level window, making it when needed.
  // Returns the window, or null when the topic has no page (nothing is shown then).
  static CHelpWindow* ShowTopic(QWidget* parent, const QString& topic);

  // Resource path of a topic's page, in the program's language when it has one; empty when there
  // is none.
  static QString TopicPath(const QString& topic);

  QTextBrowser* Browser() const { return browser_; }

 private:
  explicit CHelpWindow(QWidget* parent);
  QTextBrowser* browser_;
};

}  // namespace velmora::ui
