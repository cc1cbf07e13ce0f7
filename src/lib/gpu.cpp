#include "lib/gpu.hpp"

#include <algorithm>
#include <array>

namespace zu {
namespace {

// the kernel drivers of GPUs that Mesa draws on in hardware
constexpr std::array<std::string_view, 12> hardware_drivers{
    "i915", "xe", "amdgpu", "radeon", "nouveau", "msm", "panfrost", "panthor", "lima", "v3d", "vc4", "etnaviv"};

}  // namespace

bool use_gpu(std::string_view wish, std::span<const std::string> render_node_drivers) {
  if (wish == "1") return true;
  if (wish == "0") return false;
  return std::any_of(render_node_drivers.begin(), render_node_drivers.end(), [](const std::string& driver) {
    return std::find(hardware_drivers.begin(), hardware_drivers.end(), driver) != hardware_drivers.end();
  });
}

}  // namespace zu
