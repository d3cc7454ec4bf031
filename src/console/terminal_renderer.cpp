#include "console/terminal_renderer.h"

namespace grolk {

// Placeholder until the renderer is written.
TerminalRenderer::TerminalRenderer(TerminalSize size) : size_(size) {}

std::string TerminalRenderer::Render(const ScreenModel&) {
  return "";
}

void TerminalRenderer::Invalidate(TerminalSize size) {
  size_ = size;
}

std::string TerminalRenderer::Restore() const {
  return "";
}

}  // namespace grolk
