// The MA event calculation: the time of a mode event given as a mean-anomaly
// count of one orbit. Shared by evtcast (four events per run, the zone code
// of its settings) and solocast (one event per pass, zone code 17).
#pragma once

#include "console/core/types.h"

namespace mode_events {

using console::Real64;

struct MaEventTime {
  Real64 orbit_shown;  // the orbit number as typed, shown beside the event
  Real64 day;          // whole days since the day-number origin
  Real64 utc_hours;    // 0 to 23
  Real64 minutes;      // whole minutes less one: -1 to 58, no borrow from the hours
  Real64 seconds;      // whole seconds, the fraction dropped
  Real64 local_hours;  // UTC hours plus the zone code, reduced once when above 24

  bool operator==(const MaEventTime&) const = default;
};

// The stored correction (seconds) less the correction base; formed once per run.
Real64 working_correction_of(Real64 stored_correction);

// The correction a log shows, recomputed from the working correction.
Real64 shown_correction_of(Real64 working_correction);

// Every step's result is stored as a Real64, so the printed figures follow
// the same roundings wherever the calculation is used. Ends with "Overflow"
// when a step leaves the Real64 range.
MaEventTime predict_ma_event(Real64 orbit_entered, Real64 ma_count, Real64 working_correction,
                             Real64 zone_code);

}  // namespace mode_events
