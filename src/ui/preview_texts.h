// String-table ids of the preview window's own texts.
#pragma once

namespace velmora::ui::preview_texts {

inline constexpr int kCharacters = 1350;      // "&Characters", the view of 32 bytes a line
inline constexpr int kHex = 1351;             // "&Hex"
inline constexpr int kText = 1352;            // "&Text"
inline constexpr int kPictureDamaged = 1353;  // "This picture is damaged: only the part ..."

}  // namespace velmora::ui::preview_texts
