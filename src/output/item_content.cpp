#include "output/item_content.h"

#include "volume/volume_context.h"

namespace velmora {

bool CopyItemContent(const RecoveredItem& item, OutputSink& sink) {
  // Placeholder until the content readers are in: writes nothing.
  (void)item;
  (void)sink;
  return true;
}

}  // namespace velmora
