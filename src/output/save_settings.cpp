/*
 * Defines the save options; until they are set, nothing is compressed, burned or excluded.
 */
#include "output/save_settings.h"

namespace velmora {

std::string DestinationDrive;
std::string DestinationText;
std::uint32_t CompressOutput = 0;
std::uint32_t BurnToDisc = 0;
std::uint32_t ExcludeTypes = 0;
std::forward_list<ExcludedType> ExcludedTypeList;

}  // namespace velmora
