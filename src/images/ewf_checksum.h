// The Adler-32 checksum libewf computes for every chunk it reads, supplied by this program.
// libewf calls zlib's adler32(), a plain byte loop that took a third of a listing through an
// E01. An executable that links libewf exports its own adler32() to it, so libewf's calls (and
// any other library's in the process) come to libdeflate's vectorised one: the same checksum,
// several times faster.
#pragma once

namespace velmora {

// Does nothing: called where E01 images are opened, so that the linker keeps the adler32() of
// this file in every program that reads them.
void KeepEwfChecksum();

}  // namespace velmora
