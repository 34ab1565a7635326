// Texts of the found-data page, its Find dialog and its previews that the string table has no
// number for (menu and dialog resources, and the windows' own status lines).
#pragma once

namespace velmora::ui::found_texts {

inline constexpr char kPreview[] = "&Preview";
inline constexpr char kSelectItem[] = "&Select Item";
inline constexpr char kDeselectItem[] = "&Deselect Item";
inline constexpr char kSearchNotFound[] = "Search item not found";
inline constexpr char kSizeMissing[] = "Please provide file size in KB.";
inline constexpr char kSizeRange[] = "Please provide file size in range 1 KB to 4 GB.";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kOptionsShow[] = "Options>>";
inline constexpr char kOptionsHide[] = "<<Options";
inline constexpr char kAtMost[] = "At most";
inline constexpr char kAtLeast[] = "At least";
inline constexpr char kKb[] = "KB";
inline constexpr char kLastAccessed[] = "Last Accessed Date";
inline constexpr char kCreation[] = "Creation Date";
inline constexpr char kFrom[] = "from";
inline constexpr char kTo[] = "to";
inline constexpr char kLoadingImage[] = "Please Wait. Loading Image file...";
inline constexpr char kDrawingFailed[] = "Drawing Failed...";

}  // namespace velmora::ui::found_texts
