#include "lib/gpu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GpuCase {
  const char* name;
  const char* wish;
  std::vector<std::string> drivers;
  bool gpu;
};

class GpuChoice : public testing::TestWithParam<GpuCase> {};

TEST_P(GpuChoice, FollowsTheWishThenTheDrivers) {
  const GpuCase& c = GetParam();
  EXPECT_EQ(zu::use_gpu(c.wish, c.drivers), c.gpu);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GpuChoice,
    testing::Values(GpuCase{"NoRenderNode", "", {}, false}, GpuCase{"Intel", "", {"i915"}, true},
                    GpuCase{"IntelXe", "", {"xe"}, true}, GpuCase{"Amd", "", {"amdgpu"}, true},
                    GpuCase{"ArmBoard", "", {"v3d"}, true},
                    // NVIDIA's own driver: WebKitGTK's known blank pages; its open driver is Mesa's
                    GpuCase{"NvidiaProprietary", "", {"nvidia"}, false}, GpuCase{"Nouveau", "", {"nouveau"}, true},
                    // virtual machines' GPUs, and the kernel's test devices
                    GpuCase{"VirtualGpu", "", {"virtio_gpu"}, false}, GpuCase{"Vmware", "", {"vmwgfx"}, false},
                    GpuCase{"Vgem", "", {"vgem"}, false},
                    // a laptop with two GPUs: one that Mesa drives is enough
                    GpuCase{"Hybrid", "", {"nvidia", "i915"}, true},
                    GpuCase{"ForcedOn", "1", {}, true}, GpuCase{"ForcedOff", "0", {"amdgpu"}, false},
                    // only 1 and 0 are wishes; anything else leaves it to the drivers
                    GpuCase{"OtherWordOn", "yes", {}, false}, GpuCase{"OtherWordOff", "off", {"i915"}, true},
                    GpuCase{"DriverNameIsWhole", "", {"i9150", "xen"}, false}),
    [](const testing::TestParamInfo<GpuCase>& info) { return std::string(info.param.name); });

}  // namespace
