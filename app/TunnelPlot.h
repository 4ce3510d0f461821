#pragma once
// The wind tunnel's three curves as one SVG picture: the lift curve, the drag polar and the
// pitching-moment curve, with the trim, the stall and the best lift-to-drag marked.
#include <string>

namespace kit {
struct TunnelResult;
}

namespace app {

/// The points at zero sideslip are drawn; `title` goes on top.
std::string tunnelPlotSvg(const kit::TunnelResult& result, const std::string& title);

}  // namespace app
