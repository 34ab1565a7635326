// "Use rescue map..." for an image file the user opened, shared by the drive page and the
// lost-partition search's disk list: the GNU ddrescue map asked for, checked against the image
// at once, and the image read through it.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "platform/device.h"

class QWidget;

namespace velmora::ui {

// The text of the button that asks for a map.
QString RescueMapButtonText();

// Asks for the map of the image at `imagePath`, starting beside it; empty when none was chosen.
QString AskForRescueMap(QWidget* parent, const std::string& imagePath);

// True when the file at `mapPath` is a map of the image at `imagePath`; false after telling the
// user why not (no map, another image's, or the image cannot be opened).
bool CheckRescueMap(QWidget* parent, const std::string& imagePath, const QString& mapPath);

// `image` (opened from `imagePath`) read through the map at `mapPath`, or as it is when there is
// no map; null after telling the user when the map can no longer be used.
std::unique_ptr<Device> ReadThroughRescueMap(QWidget* parent, std::unique_ptr<Device> image,
                                             const std::string& imagePath,
                                             const std::string& mapPath);

// "Rescue map: name (99.86 % rescued; ...)" for the map at `mapPath`, or why it cannot be read.
QString RescueMapNote(const std::string& mapPath);

}  // namespace velmora::ui
