#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zu {

// One of WebKit's feature flags, switched on or off on every web view the app makes.
struct FeatureSwitch {
  std::string name;
  bool on = false;
  bool operator==(const FeatureSwitch&) const = default;
};

// What the app switches unless the environment says otherwise.
//
// OpportunisticSweepingAndGarbageCollection: WebKit holds its timed collections back while a
// page of the process is busy, to run them in the idle moments after a visible page's frames.
// Our two pages share one web process and one of them is nearly always hidden; with that, a
// shown window that ticks kept memory it never gave back, in a growing sawtooth (a WebKit
// program of one view does not). Off, JavaScriptCore's own timers collect, the web process
// keeps about what a single view would, and the pages cost the same CPU and frames.
inline constexpr std::string_view app_web_features = "OpportunisticSweepingAndGarbageCollection=0";

// The app's switches, then those of `wanted` ("Name=1,Other=0", a bare name switching it on),
// each name once, the last word on it winning. Empty items are skipped.
std::vector<FeatureSwitch> web_features(std::string_view wanted);

}  // namespace zu
