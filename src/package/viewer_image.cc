#include "package/viewer_image.hh"

namespace selfdoc {

// Assembled from src/dos/image.asm by the build.
namespace generated {
extern const std::uint8_t viewerImageBytes[layout::imageSize];
}  // namespace generated

std::span<const std::uint8_t, layout::imageSize> viewerImage() {
    return std::span<const std::uint8_t, layout::imageSize>(generated::viewerImageBytes, layout::imageSize);
}

}  // namespace selfdoc
