// Characteristic impedance of air-dielectric transmission lines, and the
// dimension that gives a wanted impedance. Lengths in inches (only their ratio
// matters), impedances in ohms. Every step is stored as a Real32, so the
// roundings of the intermediates show in the results.
#pragma once

#include "console/core/types.h"

namespace feedz {

using console::Real32;

// Z of parallel wires from spacing S and conductor diameter d.
Real32 parallel_impedance(Real32 spacing, Real32 diameter);
// Conductor diameter d of parallel wires for a wanted Z at spacing S.
Real32 parallel_diameter(Real32 impedance, Real32 spacing);
// Spacing S of parallel wires for a wanted Z with conductor diameter d.
Real32 parallel_spacing(Real32 impedance, Real32 diameter);
// Z of coaxial line from the outer conductor's ID D and the inner one's OD d.
Real32 coax_impedance(Real32 outer_id, Real32 inner_od);
// Inner conductor OD d for a wanted Z inside an outer ID D.
Real32 coax_inner_diameter(Real32 impedance, Real32 outer_id);
// Outer conductor ID D for a wanted Z around an inner OD d.
Real32 coax_outer_diameter(Real32 impedance, Real32 inner_od);

}  // namespace feedz
