// The one place the save engine reaches the content readers.
#pragma once

#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// Writes the content of `item` to `sink` with the reader of the volume's file system (FAT16 and
// FAT32, otherwise NTFS). False when the item could not be written. `gaps` (when given)
// receives the parts that could not be read and were written as zeros.
bool CopyItemContent(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                     ContentGaps* gaps = nullptr);

enum class ContentCopy { Written, Failed, Stopped };

// CopyItemContent for the worker of `page`: its hold gate is passed between blocks, so a pause
// holds and a stop ends inside a large file. Stopped when WorkerActive was found cleared before
// the last block: the output is then cut short.
ContentCopy CopyItemForWorker(const VolumeState& volume, WorkerPage& page,
                              const RecoveredItem& item, OutputSink& sink,
                              ContentGaps* gaps = nullptr);

}  // namespace velmora
