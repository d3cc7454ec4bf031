// The poem of the clock reading 12:34:56.78 on the first pass, for the tests.
#pragma once

#include <string>
#include <vector>

namespace grolk::testing {

// The seed's first three stanzas (4, 3 and 1 lines), each closed by a blank
// line, as the recital types them.
inline const std::vector<std::string> SeededPoem = {
    "A turbine of grimy vortex dilates oddly.",
    "Sable panegyric, pustular parapet, and sings the umbel.",
    "Brooding obliquity clutches so mephitic billow.",
    "The pustular umbra crenellates slowly, oscillates the billow.",
    "",
    "Gossamer obliquity writhes while pustular slogan.",
    "The clammy canticle exults the tumescent billow.",
    "The slimy nozzle languishes solemnly, encrusts the hammock.",
    "",
    "The clog of cackling cantanker percolates reluctantly.",
    "",
};

}  // namespace grolk::testing
