#pragma once

#include <functional>
#include <optional>

namespace tev {

// Lines of even length: the narrowest width that still needs as many lines as the text does
// at the limit, found by eight halvings between 60 % and 100 % of the limit.
namespace MacBalancedText {

// `proposed` may be absent or infinite; `maxWidth` is the measure; `natural` the one-line
// width; `heightAt` measures the text's height at a width (at most nine calls).
double balancedWidth(std::optional<double> proposed, double maxWidth, double natural,
                     const std::function<double(double width)>& heightAt);

} // namespace MacBalancedText

} // namespace tev
