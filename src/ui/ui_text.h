// Interim string-table access for the pages (replaced by the shared resources header).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "platform/string_table.h"

class QWidget;

namespace velmora {

inline QString UiString(int id) { return QString::fromStdString(LoadString(id)); }

inline QString UiFormat(int id, const QStringList& args) {
  QString text = UiString(id);
  for (int i = 0; i < args.size(); ++i) {
    const QRegularExpression placeholder(QStringLiteral("%%1(![a-z]+!)?").arg(i + 1));
    text.replace(placeholder, args[i]);
  }
  return text;
}

inline void ShowHelp(QWidget*, const QString&) {}

}  // namespace velmora
