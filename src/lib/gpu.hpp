#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zu {

// Whether the web views draw with the GPU (WebKit's hardware acceleration) or in software.
//
// Where the machine has a GPU that Mesa drives, the views use it, as browsers do. Where it
// has none (no DRM render node: a virtual machine, a container, Xvfb), OpenGL is Mesa's
// software rasteriser, and WebKit's compositing through it costs more than its own software
// drawing. Drivers whose OpenGL WebKitGTK is known to draw wrongly with (NVIDIA's own: blank
// or garbled pages from its DMA-BUF renderer) or that are commonly backed by software (the
// virtual GPUs of virtual machines) count as none. `wish` is the environment's ZU_GPU: "1"
// uses the GPU whatever the drivers, "0" never does, anything else leaves it to them.
bool use_gpu(std::string_view wish, std::span<const std::string> render_node_drivers);

}  // namespace zu
