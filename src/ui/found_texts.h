// String-table ids of the found-data page, its Find dialog and its previews for the texts that
// carry no number of their own (menu and dialog resources, the windows' status lines).
#pragma once

namespace velmora::ui::found_texts {

inline constexpr int kPreview = 1200;          // "&Preview"
inline constexpr int kSelectItem = 1201;       // "&Select Item"
inline constexpr int kDeselectItem = 1202;     // "&Deselect Item"
inline constexpr int kSearchNotFound = 1203;   // "Search item not found"
inline constexpr int kSizeMissing = 1204;      // "Please provide file size in KB."
inline constexpr int kSizeRange = 1205;        // "Please provide file size in range 1 KB to 4 GB."
inline constexpr int kCancel = 1206;           // "Cancel"
inline constexpr int kOptionsShow = 1207;      // "Options>>"
inline constexpr int kOptionsHide = 1208;      // "<<Options"
inline constexpr int kAtMost = 1209;           // "At most"
inline constexpr int kAtLeast = 1210;          // "At least"
inline constexpr int kKb = 1211;               // "KB"
inline constexpr int kLastAccessed = 1212;     // "Last Accessed Date"
inline constexpr int kCreation = 1213;         // "Creation Date"
inline constexpr int kFrom = 1214;             // "from"
inline constexpr int kTo = 1215;               // "to"
inline constexpr int kLoadingImage = 1216;     // "Please Wait. Loading Image file..."
inline constexpr int kDrawingFailed = 1217;    // "Drawing Failed..."
inline constexpr int kPictureTooLarge = 1218;  // "This picture is not previewed: ... 256 MB ..."
inline constexpr int kPictureNoRoom = 1219;    // "This picture is not previewed: ... free ..."
inline constexpr int kModified = 1220;         // "Modified", the list's modification-time column
inline constexpr int kExitUnsaved = 1340;      // "Exit without saving the ticked items?"
inline constexpr int kFolderTree = 1343;       // "Folders", the tree's accessible name
inline constexpr int kFolderContents = 1344;   // "Contents of the selected folder", the list's

}  // namespace velmora::ui::found_texts
