// What every page takes from res/: string-table texts, icons and button images, fonts with a
// fallback, help topics and the one message box all pages use.
#pragma once

#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <concepts>
#include <initializer_list>

#include "presentation/table_text.h"
#include "worker/worker_page.h"

class QLabel;
class QWidget;

namespace velmora::ui {

// Text of string `id` of the string table in the program's language (see translations.h); empty
// for an id the table does not hold.
QString UiString(int id);

// String `id` with its placeholders %1, %2, ... (also in the forms %1!u! and %1!d!) replaced by
// `args` in order. A placeholder without an argument stays as it is.
QString UiFormatList(int id, const QStringList& args);
QString UiFormatText(const QString& text, const QStringList& args);

// `text` in the program's language: each table string formatted with its arguments, literal
// pieces as they are.
QString UiText(const TableText& text);

namespace detail {
inline QString UiArg(const QString& value) { return value; }
inline QString UiArg(const char* value) { return QString::fromUtf8(value); }
template <std::integral T>
QString UiArg(T value) {
  return QString::number(value);
}
}  // namespace detail

template <typename... Args>
QString UiFormat(int id, const Args&... args) {
  return UiFormatList(id, QStringList{detail::UiArg(args)...});
}

// Item icons of the recovered-item views.
inline constexpr int ICON_FOLDER = 0;
inline constexpr int ICON_FOLDER_OPEN = 1;
inline constexpr int ICON_FILE = 2;
inline constexpr int ICON_DELETED_FOLDER = 3;
inline constexpr int ICON_DELETED_FOLDER_OPEN = 4;
inline constexpr int ICON_DELETED_FILE = 5;
QIcon ItemIcon(int index);

// 16 x 16 icons of the drive trees.
QIcon ComputerIcon();
QIcon DiskIcon();
// The program's own icon.
QIcon AppIcon();

// One 13 x 13 image of the check strip: 0 and 1 empty box, 2 partly ticked, 3 ticked.
QPixmap CheckImage(int index);

// A 24 x 24 button image ("pause", "resume", "stop", "save", "exit", "back", "next", "refresh",
// "open", "search", "ok", "cancel", "lost_partitions") or a three-image hover strip ("help_strip",
// "find_strip", "find_next_strip", "close_strip"); also "banner" (650 x 64, the top of a page)
// and "drive_banner" (304 x 92, beside the drive list); "preview" is a 16 x 16 menu image. Null
// for an unknown name.
QPixmap ButtonImage(const QString& name);

// `family` at `pixelHeight` pixels. When that family is not installed, the nearest one Qt finds
// for its kind (sans for Arial and Verdana, serif for Batang, monospace for Courier New).
QFont UiFont(const QString& family, int pixelHeight, bool bold = false);

// Opens the help window at `topic` ("undeleteselectdisk.htm"; empty for the default topic).
// A topic without a page does nothing.
void ShowHelp(QWidget* parent, const QString& topic = {});

// The message box of every page: caption "Error", "Information" or "Confirm" with its icon.
enum class MessageKind { Error, Information, Confirm };
QMessageBox::StandardButton UiMessage(
    QWidget* parent, const QString& text, MessageKind kind,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton UiMessage(
    QWidget* parent, int textId, MessageKind kind,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The same for a worker's message, with the worker's caption (none: the icon's), Yes/No or OK,
// and `details` (when not empty) behind the box's details button.
MessageAnswer UiMessage(QWidget* parent, const QString& text, const QString& caption,
                        MessageIcon icon, MessageButtons buttons, const QString& details = {});

// `text` without its mnemonic marks: "&Find what" reads "Find what", "&&" one "&".
QString WithoutMnemonic(const QString& text);

// `label` names `control`: its mnemonic moves the focus there and screen readers read the label
// with it. Item views take no name from their label, so they are given its text as their name.
void NameByLabel(QLabel* label, QWidget* control);

}  // namespace velmora::ui
