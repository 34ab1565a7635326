/*
 * Puts a GNU ddrescue map between an opened image and whoever reads it. The early check opens the
 * image afresh and sends it through the same read-through that is later applied to the caller's
 * device, so both meet the same conditions. Failures are shown to the user here and reach the
 * caller only as false or null.
 */
#include "ui/rescue_map_choice.h"

#include <QFileDialog>
#include <QFileInfo>

#include "images/image_source.h"
#include "images/rescue_map.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

QString RescueMapButtonText() { return UiString(1395); }

QString AskForRescueMap(QWidget* parent, const std::string& imagePath) {
  const QFileInfo file(QString::fromStdString(imagePath));
  return QFileDialog::getOpenFileName(parent, UiFormat(1396, file.fileName()), file.absolutePath(),
                                      UiString(1397));
}

bool CheckRescueMap(QWidget* parent, const std::string& imagePath, const QString& mapPath) {
  OpenedImage opened = OpenImage(imagePath);
  if (!opened.Ok()) {
    UiMessage(parent, UiText(opened.FailureText()), MessageKind::Error);
    return false;
  }
  // The mapped device is dropped at once; only whether it could be made counts.
  return ReadThroughRescueMap(parent, std::move(opened.Source), imagePath, mapPath.toStdString()) !=
         nullptr;
}

std::unique_ptr<Device> ReadThroughRescueMap(QWidget* parent, std::unique_ptr<Device> image,
                                             const std::string& imagePath,
                                             const std::string& mapPath) {
  // A null image comes back as null without a message.
  if (mapPath.empty() || !image) return image;
  TableText why;
  auto mapped = ApplyRescueMap(std::move(image), imagePath, mapPath, why);
  if (!mapped) UiMessage(parent, UiText(why), MessageKind::Error);
  return mapped;
}

QString RescueMapNote(const std::string& mapPath) {
  TableText error;
  if (const auto map = ReadRescueMap(mapPath, error)) {
    return UiText(DescribeRescueMap(mapPath, *map));
  }
  return UiText(error);
}

}  // namespace velmora::ui
