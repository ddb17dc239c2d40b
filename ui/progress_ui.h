// SPDX-License-Identifier: MIT
// A bar between a minimum and a maximum. Values are clamped into the range. A skin may say
// what the values stand for ("valuescale"), for those who read the value rather than see the
// bar. Threads: UI thread only.
#pragma once

#include <vector>

#include "ui/label_ui.h"

namespace ui {

class CProgressUI : public CLabelUI {
  public:
    const char* GetClass() const override { return "Progress"; }

    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    // A maximum below the minimum is raised to it; the value is clamped into the new range.
    void SetMinValue(int min);
    void SetMaxValue(int max);
    int GetValue() const { return value_; }
    // Programmatic: raises nothing.
    virtual void SetValue(int value);

    // What `value` stands for on the skin's scale "v:w,v:w,...": the straight line through
    // each pair of neighbouring points, the end ones carried on beyond the points. Values and
    // what they stand for both rise from point to point; a scale that does not, or has fewer
    // than two points, is none, and a value then stands for itself.
    int ScaledValue(int value) const;
    // The value, within the range, that stands nearest to `scaled`.
    int ValueForScaled(int scaled) const;
    // The smallest change on the scale that a move of `step` values makes (at least 1).
    int ScaledStep(int step) const;

    void SetAttribute(const std::string& name, const std::string& value) override;

  protected:
    int Clamp(int value) const;

  private:
    struct ScalePoint {
        int value;
        int scaled;
    };
    void SetScale(const std::string& text);

    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    std::vector<ScalePoint> scale_;
};

}  // namespace ui
