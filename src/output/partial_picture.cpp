/*
 * Recognizes JPEG and PNG data and decodes it to RGBA, keeping the rows finished before an error.
 * Both decoders leave their C library by longjmp, so the picture and the run state live in the
 * outer function, and the inner one that calls setjmp only reports whether it got to its end. JPEG
 * rows are pulled one by one in a loop, while PNG data is pushed in and comes back through the
 * PngInfo, PngRow and PngEnd callbacks. The outer function then frees the library's objects and
 * decides from the run state whether there is a picture and whether it is damaged.
 */
#include "output/partial_picture.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared before it
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace velmora {
namespace {

bool FitsLimit(std::uint64_t width, std::uint64_t height) {
  // 8192 x 8192 pixels take exactly 256 MiB and still pass. A zero side is refused, so later code
  // has at least one row.
  return width > 0 && height > 0 && width * height * 4 <= kDecodedPictureLimit;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: jump back to the
// decoder with what it had. Warnings (corrupt data, a premature end) only count.
struct JpegError {
  // Must stay the first member: JpegErrorExit casts the library's pointer to it back to the whole
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Counts warnings as the library's own handler does, without printing them.
void JpegQuiet(j_common_ptr info, int level) {
  // A negative level is a warning; the others are trace messages. DecodeJpegPartly reads the count
  // to set Damaged.
  if (level < 0) ++info->err->num_warnings;
}
void JpegNoOutput(j_common_ptr) {}

// Holds only plain data across the setjmp, so a jump back leaves nothing undestroyed.
struct JpegRun {
  jpeg_decompress_struct info;
  JpegError error;
  DecodedPicture* picture;
  std::vector<std::uint8_t>* cmykRow;
  // Volatile, so that the values stored after setjmp are the ones read once an error has jumped
  // back.
  volatile std::uint32_t rows;
  volatile bool started;
};

bool RunJpeg(JpegRun& run, std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct& info = run.info;
  // A fatal error in any library call below comes back here as a nonzero result; the rows already
  // stored in the picture stay.
  if (setjmp(run.error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // A header with no picture data after it decodes to a flat grey: nothing to show.
  if (info.src->bytes_in_buffer == 0) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // The library turns YCCK into CMYK but not CMYK into RGB, so those pictures are converted by
  // hand below.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // Gives the output size before decoding starts, so an oversized header is refused before any
  // memory is taken for it.
  jpeg_calc_output_dimensions(&info);
  if (!FitsLimit(info.output_width, info.output_height)) return false;
  DecodedPicture& picture = *run.picture;
  picture.Width = info.output_width;
  picture.Height = info.output_height;
  const std::size_t stride = std::size_t{picture.Width} * 4;
  // Zero bytes are transparent pixels, which is what rows never reached remain.
  picture.Rgba.assign(stride * picture.Height, 0);
  run.cmykRow->assign(stride, 0);
  jpeg_start_decompress(&info);
  run.started = true;
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    std::uint8_t* row = picture.Rgba.data() + stride * info.output_scanline;
    JSAMPROW target = cmyk ? run.cmykRow->data() : row;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    if (cmyk) {
      const std::uint8_t* from = run.cmykRow->data();
      for (std::uint32_t x = 0; x < picture.Width; ++x, from += 4, row += 4) {
        // Adobe writes CMYK inverted; the plain form is 255 minus each ink.
        const unsigned c = inverted ? from[0] : 255u - from[0];
        const unsigned m = inverted ? from[1] : 255u - from[1];
        const unsigned y = inverted ? from[2] : 255u - from[2];
        const unsigned k = inverted ? from[3] : 255u - from[3];
        // Here c and k are light left over, not ink: 200 and 128 give 200 * 128 / 255 = 100 for
        // red.
        row[0] = static_cast<std::uint8_t>(c * k / 255);
        row[1] = static_cast<std::uint8_t>(m * k / 255);
        row[2] = static_cast<std::uint8_t>(y * k / 255);
        row[3] = 255;
      }
    }
    run.rows = run.rows + 1;
  }
  // Only after the last row: finishing earlier is a fatal error in libjpeg. An error raised here
  // still keeps all the rows.
  if (run.rows == picture.Height) jpeg_finish_decompress(&info);
  return true;
}

struct PngRun {
  DecodedPicture* picture;
  volatile std::uint32_t rows;
  volatile bool ended;
  volatile bool sized;
};

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Called once the header is known and before any row. Each png_error below jumps back to RunPng
// with sized still false, so no picture results.
void PngInfo(png_structp png, png_infop info) {
  auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!FitsLimit(width, height)) png_error(png, "too large");
  // These steps bring palette, grey, low-depth and 16-bit pictures to 8-bit RGBA; the filler is
  // added only where there is no alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the steps above to the row size, which the next check relies on to keep rows within
  // Rgba.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "row size");
  // The failure is carried out of the handler in a flag, because png_error jumps and must not
  // leave a catch block that way; nor may the exception pass through the C library.
  bool allocated = true;
  try {
    run->picture->Rgba.assign(std::size_t{width} * 4 * height, 0);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) png_error(png, "no memory");
  run->picture->Width = width;
  run->picture->Height = height;
  run->sized = true;
}

void PngRow(png_structp png, png_bytep row, png_uint_32 number, int) {
  auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
  DecodedPicture& picture = *run->picture;
  // In an interlaced picture libpng passes a null row when the current pass changes nothing in it.
  if (row == nullptr || number >= picture.Height) return;
  // Merges the pixels of this pass into what earlier passes left in the row.
  png_progressive_combine_row(png, picture.Rgba.data() + std::size_t{picture.Width} * 4 * number,
                              row);
  // Counts calls, not distinct rows: an interlaced picture can exceed its height, so only zero is
  // tested later.
  run->rows = run->rows + 1;
}

void PngEnd(png_structp png, png_infop) {
  static_cast<PngRun*>(png_get_progressive_ptr(png))->ended = true;
}

bool RunPng(PngRun& run, png_structp png, png_infop info, std::span<const std::uint8_t> bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  // A damaged checksum is one more kind of damage: use the data and let the picture show it.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_progressive_read_fn(png, &run, PngInfo, PngRow, PngEnd);
  // Fed in pieces, so the rows before a fault are kept.
  constexpr std::size_t kPiece = 64 * 1024;
  // 150000 bytes go in as 65536, 65536 and 18928. Feeding ends once PngEnd has run, so data after
  // the picture is ignored.
  for (std::size_t at = 0; at < bytes.size() && !run.ended; at += kPiece) {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    png_process_data(png, info, const_cast<png_bytep>(bytes.data() + at), n);
  }
  return true;
}

}  // namespace

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return PictureFormat::Jpeg;
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0)
    return PictureFormat::Png;
  return PictureFormat::Other;
}

std::optional<DecodedPicture> DecodeJpegPartly(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  DecodedPicture picture;
  std::vector<std::uint8_t> cmykRow;
  JpegRun run{};
  run.picture = &picture;
  run.cmykRow = &cmykRow;
  // Set before the decompressor is created, since creation itself reports errors through it.
  run.info.err = jpeg_std_error(&run.error.manager);
  run.error.manager.error_exit = JpegErrorExit;
  run.error.manager.emit_message = JpegQuiet;
  run.error.manager.output_message = JpegNoOutput;
  bool finished = false;
  // Only the two buffers in RunJpeg can throw this, before started is set, so the result is then
  // nothing.
  try {
    finished = RunJpeg(run, bytes);
  } catch (const std::bad_alloc&) {
    finished = false;
  }
  const long warnings = run.error.manager.num_warnings;
  jpeg_destroy_decompress(&run.info);
  if (!run.started || run.rows == 0) return std::nullopt;
  // A 480-row picture that stops at row 300 is damaged, and so is a full one with a warning.
  picture.Damaged = !finished || run.rows < picture.Height || warnings > 0;
  return picture;
}

std::optional<DecodedPicture> DecodePngPartly(std::span<const std::uint8_t> bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  DecodedPicture picture;
  PngRun run{};
  run.picture = &picture;
  const bool fed = RunPng(run, png, info, bytes);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!run.sized || run.rows == 0) return std::nullopt;
  // Either an error jumped out, or the bytes ran out before the end chunk.
  picture.Damaged = !fed || !run.ended;
  return picture;
}

}  // namespace velmora
