// SPDX-License-Identifier: MIT
#include "ui/progress_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "ui/slider_ui.h"

namespace ui {

// Keeps a value inside a range and converts it to and from a second scale made of straight
// segments between given points. The range setters clamp the value again, so min_ <= value_ <=
// max_ holds after each of them. The scale affects only the conversions; value_ itself stays
// unscaled. The slider adds a step and a path for user changes, which raises a notification where
// SetValue does not.
int CProgressUI::Clamp(int value) const {
    return std::clamp(value, min_, max_);
}

void CProgressUI::SetMinValue(int min) {
    min_ = min;
    // The maximum follows a higher minimum, since std::clamp needs min_ <= max_. With 0 to 100, a
    // minimum of 120 makes both limits and the value 120.
    if (max_ < min_) max_ = min_;
    value_ = Clamp(value_);
    NotifyChanged(Property::Range);
}

void CProgressUI::SetMaxValue(int max) {
    max_ = std::max(max, min_);
    value_ = Clamp(value_);
    NotifyChanged(Property::Range);
}

void CProgressUI::SetValue(int value) {
    value = Clamp(value);
    if (value == value_) return;
    value_ = value;
    NotifyChanged(Property::Value);
}

namespace {

int RoundedToInt(double x) {
    // Limiting x to the int range before rounding keeps the cast from overflowing.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(std::clamp(x, lo, hi)));
}

}  // namespace

void CProgressUI::SetScale(const std::string& text) {
    // Cleared first, so a malformed pair, points that do not rise or fewer than two points leave
    // no scale, and values then pass through unscaled.
    scale_.clear();
    std::vector<ScalePoint> points;
    std::istringstream pairs(text);
    for (std::string pair; std::getline(pairs, pair, ',');) {
        const auto colon = pair.find(':');
        ScalePoint p{};
        if (colon == std::string::npos || !ParseInt(pair.substr(0, colon), p.value) ||
            !ParseInt(pair.substr(colon + 1), p.scaled))
            return;
        // Both rise: each scaled value has one value, and the segments cannot divide by zero.
        if (!points.empty() && (p.value <= points.back().value || p.scaled <= points.back().scaled))
            return;
        points.push_back(p);
    }
    if (points.size() >= 2) scale_ = std::move(points);
}

// With "0:0,50:20,100:100", 75 lies in the second segment and gives 20 + 25 * 80 / 50 = 60. Values
// beyond the end points continue the first or last segment: -10 gives -4.
int CProgressUI::ScaledValue(int value) const {
    if (scale_.empty()) return value;
    std::size_t i = 0;
    while (i + 2 < scale_.size() && value > scale_[i + 1].value) ++i;
    const ScalePoint& a = scale_[i];
    const ScalePoint& b = scale_[i + 1];
    return RoundedToInt(a.scaled + (static_cast<double>(value) - a.value) * (b.scaled - a.scaled) /
                                       (b.value - a.value));
}

int CProgressUI::ValueForScaled(int scaled) const {
    if (scale_.empty()) return Clamp(scaled);
    std::size_t i = 0;
    while (i + 2 < scale_.size() && scaled > scale_[i + 1].scaled) ++i;
    const ScalePoint& a = scale_[i];
    const ScalePoint& b = scale_[i + 1];
    const int guess =
        Clamp(RoundedToInt(a.value + (static_cast<double>(scaled) - a.scaled) *
                                         (b.value - a.value) / (b.scaled - a.scaled)));
    // Both directions round: a neighbour may stand nearer.
    int best = guess;
    // Counted in long long, since guess may be at either limit of int. On a tie the first guess
    // stays.
    for (const long long v : {guess - 1LL, guess + 1LL}) {
        if (v < min_ || v > max_) continue;
        const int c = static_cast<int>(v);
        if (std::llabs(static_cast<long long>(ScaledValue(c)) - scaled) <
            std::llabs(static_cast<long long>(ScaledValue(best)) - scaled))
            best = c;
    }
    return best;
}

// Uses the flattest segment. With the points 0:0, 50:20 and 100:100, a step of 5 is 2 in the first
// segment and 8 in the second, so the result is 2.
int CProgressUI::ScaledStep(int step) const {
    step = std::max(1, step);
    if (scale_.empty()) return step;
    int smallest = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i + 1 < scale_.size(); ++i) {
        const ScalePoint& a = scale_[i];
        const ScalePoint& b = scale_[i + 1];
        smallest = std::min(smallest, RoundedToInt(static_cast<double>(step) *
                                                   (b.scaled - a.scaled) / (b.value - a.value)));
    }
    return std::max(1, smallest);
}

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "valuescale") SetScale(value);
    if (name == "min") {
        SetMinValue(SkinInt(value));
    } else if (name == "max") {
        SetMaxValue(SkinInt(value));
    } else if (name == "value") {
        SetValue(SkinInt(value));
    }
    CLabelUI::SetAttribute(name, value);
    // A skin may give the value before the range that holds it.
    if (name == "min" || name == "max") {
        // With a maximum of 100, a value of 150 is first cut to 100; when the maximum then becomes
        // 200, the text of the attribute is applied again and gives 150.
        const std::string v = GetAttribute("value");
        if (!v.empty()) SetValue(SkinInt(v));
    }
}

void CSliderUI::SetChangeStep(int step) {
    step_ = step > 0 ? step : 1;
}

void CSliderUI::UserSetValue(int value) {
    if (!IsEnabled()) return;
    SetValue(value);
    // Sends the value after clamping, and does so even when it did not change.
    Notify(kNotifyValueChanged, static_cast<os::WParam>(GetValue()));
}

void CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "step") SetChangeStep(SkinInt(value));
    CProgressUI::SetAttribute(name, value);
}

}  // namespace ui
