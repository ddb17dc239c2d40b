// SPDX-License-Identifier: MIT
#include "ui/box_layout.h"

#include <algorithm>
#include <vector>

#include "ui/horizontal_layout_ui.h"
#include "ui/vertical_layout_ui.h"

namespace ui::detail {

namespace {

// A skin bounds each size, but not how many children a box holds: sums run in 64 bits, and
// what lands in a Rect is held to a range whose widths, plus a skin's paddings, stay in int.
constexpr long long kEdgeLimit = 1LL << 28;

// Clamping before the cast keeps a sum beyond int from changing value in the conversion:
// 3,000,000,000 comes out as 268,435,456.
int ToInt(long long v) {
    return static_cast<int>(std::clamp(v, -kEdgeLimit, kEdgeLimit));
}

}  // namespace

void PlaceFloating(CContainerUI& box) {
    const Rect base = box.GetPos();
    for (int i = 0; i < box.GetCount(); ++i) {
        CControlUI* c = box.GetItemAt(i);
        if (!c->IsVisible() || !c->IsFloat()) continue;
        const Rect f = c->GetFloatPos();
        // Offsets count from the box's own corner, so neither the inset nor the scroll position
        // moves a floating child.
        c->SetPos({base.left + f.left, base.top + f.top, base.left + f.right, base.top + f.bottom});
    }
}

// Works in two passes over the same list: the first adds up everything of fixed length and counts
// the flexible children, the second places each child with a running cursor. With 300 pixels, a
// gap of 10 and children of 50, 0 and 0, fixed is 70 and each flexible child gets 115.
int StackChildren(CContainerUI& box, Rect client, bool vertical, int scroll) {
    std::vector<CControlUI*> flow;
    for (int i = 0; i < box.GetCount(); ++i) {
        CControlUI* c = box.GetItemAt(i);
        if (c->IsVisible() && !c->IsFloat()) flow.push_back(c);
    }
    const int avail = vertical ? client.Height() : client.Width();
    long long fixed = 0;
    int flexible = 0;
    for (CControlUI* c : flow) {
        const Rect p = c->GetPadding();
        const int size = vertical ? c->GetFixedHeight() : c->GetFixedWidth();
        fixed += vertical ? p.top + p.bottom : p.left + p.right;
        if (size > 0) {
            fixed += size;
        } else {
            ++flexible;
        }
    }
    const long long gap = box.GetChildPadding();
    // Gaps lie only between children, so three children have two.
    if (flow.size() > 1) fixed += gap * static_cast<long long>(flow.size() - 1);
    // When the fixed parts alone overflow the box, flexible children shrink to 0 instead of going
    // negative. The remainder of the division stays unused at the end.
    const int share = flexible > 0 ? ToInt(std::max(0LL, avail - fixed) / flexible) : 0;
    long long cursor = static_cast<long long>(vertical ? client.top : client.left) - scroll;
    for (CControlUI* c : flow) {
        const Rect p = c->GetPadding();
        int size = vertical ? c->GetFixedHeight() : c->GetFixedWidth();
        if (size <= 0) size = share;
        Rect rc;
        if (vertical) {
            cursor += p.top;
            const int w =
                c->GetFixedWidth() > 0 ? c->GetFixedWidth() : client.Width() - p.left - p.right;
            rc = {client.left + p.left, ToInt(cursor), client.left + p.left + w,
                  ToInt(cursor + size)};
            cursor += static_cast<long long>(size) + p.bottom + gap;
        } else {
            cursor += p.left;
            const int h =
                c->GetFixedHeight() > 0 ? c->GetFixedHeight() : client.Height() - p.top - p.bottom;
            rc = {ToInt(cursor), client.top + p.top, ToInt(cursor + size), client.top + p.top + h};
            cursor += static_cast<long long>(size) + p.right + gap;
        }
        c->SetPos(rc);
    }
    // Adding scroll back makes the result independent of the current scroll position, which keeps
    // the scroll range stable while scrolling.
    long long used = cursor + scroll - (vertical ? client.top : client.left);
    // The loop adds a gap after the last child too; it is not part of the needed length.
    if (!flow.empty()) used -= gap;
    PlaceFloating(box);
    return ToInt(std::max(0LL, used));
}

}  // namespace ui::detail

namespace ui {

void CVerticalLayoutUI::LayoutChildren(Rect client) {
    const int need = detail::StackChildren(*this, client, true, GetScrollPos());
    // Content of 500 in a client height of 300 gives a range of 200; content that fits gives 0.
    const int range = std::max(0, need - client.Height());
    if (range != GetScrollRange()) {
        // The range must be set before the position, because SetScrollPos clamps to it. The
        // children were already placed with the old position, and SetScrollPos requests another
        // update when it moves.
        SetScrollRange(range);
        if (IsEndDownPending() && range > 0) {
            ClearEndDownPending();
            SetScrollPos(range);
        }
    }
}

void CHorizontalLayoutUI::LayoutChildren(Rect client) {
    detail::StackChildren(*this, client, false, 0);
}

}  // namespace ui
