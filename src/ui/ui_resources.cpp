#include "ui/ui_resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <array>
#include <cmath>
#include <cstdio>

#include "presentation/string_table.h"
#include "ui/help_window.h"
#include "ui/translations.h"

namespace velmora::ui {

QString UiString(int id) {
  const std::string& text = LoadString(id);
  if (text.empty()) return {};
  // The id tells apart the table's equal English texts, and finds a text's translation.
  char key[16];
  std::snprintf(key, sizeof key, "%d", id);
  return QCoreApplication::translate(kStringContext, text.c_str(), key);
}

// Builds the result in a single pass, so inserted arguments are not searched again: a file name
// containing "%1" stays as it is. "%1 of %2!u!" with "3" and "10" gives "3 of 10". Only one digit
// is read, so "%10" is %1 followed by "0".
QString UiFormatText(const QString& text, const QStringList& args) {
  // %N, optionally followed by a printf type such as !u! or !d!.
  static const QRegularExpression placeholder(QStringLiteral("%([1-9])(![a-zA-Z0-9]+!)?"));
  QString out;
  qsizetype last = 0;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    const int n = match.captured(1).toInt();
    // `last` is not moved, so the unmatched placeholder is copied along with the next piece of
    // plain text.
    if (n > args.size()) continue;
    out += QStringView(text).mid(last, match.capturedStart() - last);
    out += args[n - 1];
    last = match.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

QString UiFormatList(int id, const QStringList& args) { return UiFormatText(UiString(id), args); }

QString UiText(const TableText& text) {
  QString out;
  for (const TableText::Part& part : text.Parts()) {
    if (part.Id == 0) {
      out += QString::fromStdString(part.Literal);
      continue;
    }
    QStringList args;
    for (const TableText& arg : part.Args) args << UiText(arg);
    out += UiFormatList(part.Id, args);
  }
  return out;
}

namespace {

// Images drawn once; let go with the application, before the window system goes away.
QHash<QString, QPixmap>& ImageCache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}
std::array<QIcon, 6>& ItemIcons() {
  static std::array<QIcon, 6> icons;
  return icons;
}
// The containers are static and outlive the application object, but a QPixmap must not, so their
// contents are dropped here.
void FreeImages() {
  ImageCache().clear();
  ItemIcons().fill(QIcon());
}

// The ratio of device pixels to the pixels pages are laid out in, on the sharpest screen.
qreal ImageRatio() {
  const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
  return ratio > 0 ? ratio : 1.0;
}

// `path` drawn at `ratio`: its own size in layout pixels, sharp at the screen's scale.
QPixmap LoadImage(const QString& path, qreal ratio = ImageRatio()) {
  const QString key = path + QLatin1Char('@') + QString::number(ratio);
  QHash<QString, QPixmap>& cache = ImageCache();
  if (auto it = cache.constFind(key); it != cache.cend()) return *it;
  if (cache.isEmpty()) qAddPostRoutine(FreeImages);
  QImageReader reader(path);
  const QSize size = reader.size();
  if (size.isValid() && ratio != 1.0) reader.setScaledSize((QSizeF(size) * ratio).toSize());
  QPixmap pixmap = QPixmap::fromImage(reader.read());
  pixmap.setDevicePixelRatio(ratio);
  cache.insert(key, pixmap);
  return pixmap;
}

QIcon IconFrom(const QString& name) {
  const QString path = QStringLiteral(":/images/%1.svg").arg(name);
  QIcon icon;
  icon.addPixmap(LoadImage(path, 1.0));
  if (ImageRatio() != 1.0) icon.addPixmap(LoadImage(path));
  return icon;
}

}  // namespace

// The order of the names must match the ICON_ constants: ICON_DELETED_FILE is 5 and picks
// "item_file_deleted". Icons are made on first use, and an index out of range gives a null icon.
QIcon ItemIcon(int index) {
  static const std::array<const char*, 6> names = {
      "item_folder",         "item_folder_open",         "item_file",
      "item_folder_deleted", "item_folder_open_deleted", "item_file_deleted"};
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  std::array<QIcon, 6>& icons = ItemIcons();
  if (icons[index].isNull()) icons[index] = IconFrom(QString::fromLatin1(names[index]));
  return icons[index];
}

QIcon ComputerIcon() { return IconFrom(QStringLiteral("computer")); }
QIcon DiskIcon() { return IconFrom(QStringLiteral("disk")); }

QIcon AppIcon() {
  // Drawn at the sizes window managers ask for, so it stays sharp.
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QImageReader reader(QStringLiteral(":/images/app.svg"));
    // Set before read(), so the SVG is rendered at this size instead of a finished bitmap being
    // scaled.
    reader.setScaledSize(QSize(size, size));
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

QPixmap CheckImage(int index) {
  constexpr int kSide = 13;
  if (index < 0 || index > 3) return {};
  // Each image a whole number of device pixels, so that the four do not bleed into each other
  // at a scale such as 1.5.
  const int side = static_cast<int>(std::ceil(kSide * ImageRatio()));
  QPixmap strip = LoadImage(QStringLiteral(":/images/check_strip.svg"), side / qreal(kSide));
  QPixmap image = strip.copy(index * side, 0, side, side);
  image.setDevicePixelRatio(strip.devicePixelRatio());
  return image;
}

QPixmap ButtonImage(const QString& name) {
  // Images with words in them (the banners) have a copy per language.
  const QString translated = QStringLiteral(":/images/%1/%2.svg").arg(CurrentLanguage(), name);
  if (CurrentLanguage() != QLatin1String("en") && QFile::exists(translated))
    return LoadImage(translated);
  const QString path = QStringLiteral(":/images/%1.svg").arg(name);
  return LoadImage(path);
}

QFont UiFont(const QString& family, int pixelHeight, bool bold) {
  // The families the pages name, and the installed ones nearest to each: metric-compatible
  // where there is one (Liberation), else the same kind of face.
  struct Nearest {
    const char* family;
    QFont::StyleHint hint;
    std::array<const char*, 3> candidates;
  };
  static constexpr std::array<Nearest, 4> kNearest = {{
      {"Arial", QFont::SansSerif, {"Liberation Sans", "Arimo", "DejaVu Sans"}},
      {"Verdana", QFont::SansSerif, {"DejaVu Sans", "Bitstream Vera Sans", "Liberation Sans"}},
      {"Courier New", QFont::Monospace, {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
      {"Batang", QFont::Serif, {"Noto Serif CJK KR", "DejaVu Serif", "Liberation Serif"}},
  }};
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  if (QFontDatabase::hasFamily(family)) return font;

  // A family missing from the table is treated as sans-serif.
  QFont::StyleHint hint = QFont::SansSerif;
  for (const Nearest& nearest : kNearest) {
    if (family.compare(QLatin1String(nearest.family), Qt::CaseInsensitive) != 0) continue;
    hint = nearest.hint;
    for (const char* candidate : nearest.candidates) {
      if (QFontDatabase::hasFamily(QLatin1String(candidate))) {
        // Replaces the absent family, so Qt does not have to substitute for it by its own rules.
        font.setFamilies({QLatin1String(candidate)});
        return font;
      }
    }
  }
  // Nothing known: whatever the system has of that kind, by name, never an empty family.
  QFont probe;
  probe.setStyleHint(hint);
  probe.setFamilies({hint == QFont::Monospace ? QStringLiteral("monospace")
                     : hint == QFont::Serif   ? QStringLiteral("serif")
                                              : QStringLiteral("sans-serif")});
  // QFontInfo tells which real family the generic name was matched to, as opposed to the one
  // requested.
  QString resolved = QFontInfo(probe).family();
  // If that is not an installed family either, the system's fixed or general font supplies the
  // name.
  if (resolved.isEmpty() || !QFontDatabase::hasFamily(resolved)) {
    resolved = QFontDatabase::systemFont(hint == QFont::Monospace ? QFontDatabase::FixedFont
                                                                  : QFontDatabase::GeneralFont)
                   .family();
  }
  font.setStyleHint(hint);
  font.setFamilies({resolved});
  return font;
}

void ShowHelp(QWidget* parent, const QString& topic) { CHelpWindow::ShowTopic(parent, topic); }

namespace {

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const QString& details = {}) {
  QMessageBox box(icon, caption, text, buttons, parent);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (!details.isEmpty()) box.setDetailedText(details);
  // The user goes on where they were; without this the window system may hand the focus to
  // whichever control comes first, Exit among them.
  const QPointer<QWidget> before = QApplication::focusWidget();
  // A box shown while a page waits with the wait cursor still takes clicks.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
  QApplication::restoreOverrideCursor();
  if (before && before->isEnabled() && before->isVisible()) {
    before->activateWindow();
    before->setFocus(Qt::OtherFocusReason);
  }
  return answer;
}

int CaptionId(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return 162;
    case MessageKind::Confirm:
      return 161;
    case MessageKind::Error:
      break;
  }
  return 148;
}

QMessageBox::Icon BoxIcon(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return QMessageBox::Information;
    case MessageKind::Confirm:
      return QMessageBox::Question;
    case MessageKind::Error:
      break;
  }
  return QMessageBox::Critical;
}

}  // namespace

QMessageBox::StandardButton UiMessage(QWidget* parent, const QString& text, MessageKind kind,
                                      QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton) {
  return ShowMessageBox(parent, text, UiString(CaptionId(kind)), BoxIcon(kind), buttons,
                        defaultButton);
}

QMessageBox::StandardButton UiMessage(QWidget* parent, int textId, MessageKind kind,
                                      QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton) {
  return UiMessage(parent, UiString(textId), kind, buttons, defaultButton);
}

MessageAnswer UiMessage(QWidget* parent, const QString& text, const QString& caption,
                        MessageIcon icon, MessageButtons buttons, const QString& details) {
  MessageKind kind = MessageKind::Error;
  if (icon == MessageIcon::Information) kind = MessageKind::Information;
  if (icon == MessageIcon::Question) kind = MessageKind::Confirm;
  const QString shown = caption.isEmpty() ? UiString(CaptionId(kind)) : caption;
  if (buttons == MessageButtons::Ok) {
    ShowMessageBox(parent, text, shown, BoxIcon(kind), QMessageBox::Ok, QMessageBox::NoButton,
                   details);
    return MessageAnswer::Ok;
  }
  return ShowMessageBox(parent, text, shown, BoxIcon(kind), QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::NoButton, details) == QMessageBox::Yes
             ? MessageAnswer::Yes
             : MessageAnswer::No;
}

QString WithoutMnemonic(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

void NameByLabel(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  if (qobject_cast<QAbstractItemView*>(control)) {
    control->setAccessibleName(WithoutMnemonic(label->text()).simplified());
  }
}

}  // namespace velmora::ui
