#include "carving/jpeg_reach.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include <new>
#include <vector>

namespace velmora {

namespace {

constexpr std::uint64_t kMaxJpegPixels = std::uint64_t{1} << 26;

// libjpeg's fatal errors must not return, and its first warning (corrupt data, a premature
// end) ends the decode here too: both jump back with where the input stood.
struct ReachError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  std::uint64_t size;
  std::uint64_t stopsAt;
};

std::uint64_t InputPosition(j_common_ptr info, std::uint64_t size) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  return decompress->src ? size - decompress->src->bytes_in_buffer : 0;
}

[[noreturn]] void ReachErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<ReachError*>(info->err);
  error->stopsAt = InputPosition(info, error->size);
  std::longjmp(error->jump, 1);
}

void ReachMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* error = reinterpret_cast<ReachError*>(info->err);
  error->stopsAt = InputPosition(info, error->size);
  std::longjmp(error->jump, 1);
}

void NoOutput(j_common_ptr) {}

// Only plain data lives across the setjmp.
struct ReachRun {
  jpeg_decompress_struct info;
  ReachError error;
  std::vector<std::uint8_t>* row;
  volatile bool started;
};

bool Decode(ReachRun& run, std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct& info = run.info;
  if (setjmp(run.error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // A progressive picture keeps all its coefficients: a damaged header's size would ask for more
  // memory than any camera's picture needs.
  if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxJpegPixels)
    return false;
  info.scale_num = 1;
  info.scale_denom = 8;
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  jpeg_calc_output_dimensions(&info);
  if (static_cast<std::uint64_t>(info.output_width) * info.output_components > (1u << 24))
    return false;
  run.started = true;
  jpeg_start_decompress(&info);
  run.row->resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  JSAMPROW target = run.row->data();
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, &target, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

JpegReach DecodeJpegReach(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::vector<std::uint8_t> row;
  ReachRun run{};
  run.row = &row;
  run.info.err = jpeg_std_error(&run.error.manager);
  run.error.manager.error_exit = ReachErrorExit;
  run.error.manager.emit_message = ReachMessage;
  run.error.manager.output_message = NoOutput;
  run.error.size = bytes.size();
  bool complete = false;
  try {
    complete = Decode(run, bytes);
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  jpeg_destroy_decompress(&run.info);
  if (complete) return {true, true, bytes.size()};
  return {run.started, false, run.error.stopsAt};
}

bool LooksLikeEntropyData(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != 0xFF) continue;
    const std::uint8_t next = bytes[i + 1];
    if (next == 0xD9) return true;
    if (next != 0x00 && (next < 0xD0 || next > 0xD7)) return false;
    ++i;
  }
  return true;
}

}  // namespace velmora
