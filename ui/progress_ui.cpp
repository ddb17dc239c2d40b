// SPDX-License-Identifier: MIT
#include "ui/progress_ui.h"

#include <algorithm>
#include <cstdlib>

#include "ui/slider_ui.h"

namespace ui {

int CProgressUI::Clamp(int value) const {
    return std::clamp(value, min_, max_);
}

void CProgressUI::SetMinValue(int min) {
    min_ = min;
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

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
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
    Notify(kNotifyValueChanged, static_cast<os::WParam>(GetValue()));
}

void CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "step") SetChangeStep(SkinInt(value));
    CProgressUI::SetAttribute(name, value);
}

}  // namespace ui
